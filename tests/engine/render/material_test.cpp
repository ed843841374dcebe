/*
 * Checks how materials resolve, share and load their parameters. Values set on a material, global
 * shader values and built-in defaults are merged into one uniform list, which is searched by name.
 * Renderers either point at a common material or hold private copies, and authored JSON files go
 * through the asset loader. Shader globals and the asset root are static state, so the tests
 * depend on a fresh test world or on putting the root back.
 */
#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "support/test_world.h"

using namespace engine;

TEST(Material, UniformsTakeMaterialThenGlobalThenDefault) {
    test::TestWorld tw;  // a new world starts without globals
    auto m = Material::Create(ShaderType::Lit, {0.5f, 0.25f, 1, 1});
    m->SetFloat("_Blink_Fx", 0.7f);
    m->SetColor("_TintColor", {0.1f, 0.2f, 0.3f, 0.4f});
    m->SetFloat("_Custom", 3);
    m->SetTextureOffset("_Texture", {0, 2.5f});
    m->SetTextureScale("_Texture", {1, 4});
    Shader::SetGlobalFloat("BlinkFX", 0.25f);
    Shader::SetGlobalFloat("_Blink_Fx", 0.9f);  // the material's own value wins
    Shader::SetGlobalColor("_ShadowColor", {0.2f, 0.1f, 0.3f, 1});
    Shader::SetGlobalFloat("OffsetZ", 12);

    std::vector<UniformValue> u;
    ResolveUniforms(*m, u);
    struct Case {
        const char* name;
        Vec4 value;
    };
    // A float fills x and leaves the rest 0. Scale and offset are packed into one value, scale in
    // xy and offset in zw: scale (1, 4) with offset (0, 2.5) gives {1, 4, 0, 2.5}.
    const Case cases[] = {
        {"_Color", {0.5f, 0.25f, 1, 1}},       {"_Blink_Fx", {0.7f, 0, 0, 0}},
        {"_TintColor", {0.1f, 0.2f, 0.3f, 0.4f}}, {"BlinkFX", {0.25f, 0, 0, 0}},
        {"_ShadowColor", {0.2f, 0.1f, 0.3f, 1}}, {"OffsetZ", {12, 0, 0, 0}},
        {"_Blend", {0, 0, 0, 0}},              {"_mult", {1, 0, 0, 0}},
        {"_Custom", {3, 0, 0, 0}},             {"_Texture_ST", {1, 4, 0, 2.5f}},
        {"_MainTex_ST", {1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        const UniformValue* v = FindUniform(u, c.name);
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(v->value, c.value) << c.name;
    }
}

TEST(Material, NewWorldForgetsGlobals) {
    {
        // The inner scope destroys this world before the second one is created.
        test::TestWorld tw;
        Shader::SetGlobalFloat("BlinkFX", 1);
    }
    test::TestWorld tw;
    EXPECT_FALSE(Shader::HasGlobal("BlinkFX"));
}

TEST(Material, SharedMaterialsChangeEveryUserInstancesOnlyTheirOwner) {
    test::TestWorld tw;
    auto shared = Material::Create(ShaderType::Lit);
    auto* a = tw->CreateEntity("A")->AddComponent<MeshRenderer>();
    auto* b = tw->CreateEntity("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterials({shared, shared});
    b->SetSharedMaterial(shared);
    shared->SetFloat("_Blend", 0.5f);
    EXPECT_EQ(b->SharedMaterial()->GetFloat("_Blend"), 0.5f);

    auto mine = a->GetMaterial();
    EXPECT_NE(mine, shared);
    EXPECT_EQ(a->Materials().size(), 2u);
    EXPECT_EQ(a->GetMaterial(), mine);  // the same instance on every call
    mine->SetFloat("_Blend", 1);
    EXPECT_EQ(shared->GetFloat("_Blend"), 0.5f);
    EXPECT_EQ(b->SharedMaterial(), shared);
    // The copy was made after "_Blend" became 0.5 on the shared material, so slot 1 keeps 0.5
    // while slot 0 went to 1.
    EXPECT_EQ(a->SharedMaterials()[1]->GetFloat("_Blend"), 0.5f);  // each slot became its own instance
    EXPECT_NE(a->SharedMaterials()[1], shared);
}

TEST(Material, AuthoredFilesLoadAndBadOnesAreReported) {
    test::TestWorld tw;
    auto sky = Assets::Load<Material>("materials/sky.json");
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->shader, ShaderType::Sky);
    EXPECT_FLOAT_EQ(sky->GetFloat("_mult"), 4.4f);
    auto belt = Assets::Load<Material>("materials/treadmill.json");
    ASSERT_TRUE(belt);
    EXPECT_EQ(belt->GetTextureScale("_Texture"), Vec2(1, 4));
    EXPECT_TRUE(belt->GetTextureImage("_Texture"));

    std::string dir = test::MakeTempDir("materials");
    // Each file has one fault: an unknown shader name, a texture that does not exist, and text
    // where a number belongs.
    test::WriteFile(dir, "a.json", R"({ "type": "Material", "shader": "Glossy" })");
    test::WriteFile(dir, "b.json", R"({ "type": "Material", "textures": { "_MainTex": { "texture": "nope.png" } } })");
    test::WriteFile(dir, "c.json", R"({ "type": "Material", "floats": { "_Blend": "half" } })");
    Assets::SetRoot(dir);
    Assets::ClearCache();
    struct Case {
        const char* file;
        const char* expect;
    };
    for (Case c : {Case{"a.json", "/shader"}, Case{"b.json", "/textures/_MainTex/texture"}, Case{"c.json", "/floats/_Blend"}}) {
        std::string error;
        // Only EXPECT checks run while the temporary root is set, because an ASSERT would return
        // early and skip restoring it below.
        EXPECT_EQ(Assets::LoadRecord(c.file, &error), nullptr) << c.file;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        // The message has to name the place inside the JSON as well as the file.
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    Assets::SetRoot(SNACK_ASSETS_DIR);
    Assets::ClearCache();
}
