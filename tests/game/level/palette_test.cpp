/*
 * Tests the path from the number of completed levels to the look of a level: the count picks a
 * palette, selecting it sets the skybox, fog and shadow colour, and colouring components then take
 * materials or decorations from it by key. PaletteTest builds a world with render settings and the
 * palette manager from the assets folder, so its expectations rest on that content. The saved
 * level count has to be set before the palette event or SelectPalitra, because selection works
 * from it. Two further tests cover which materials a text may use, when colouring an entity and
 * when loading a palette record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/level/coloring.h"
#include "game/level/palitra_manager.h"
#include "support/game_test_world.h"

namespace {

using game::PalitraManager;

TEST(PaletteIndex, ChangesEveryFewLevelsAndCycles) {
    struct Case {
        int completed, each, count, index;
    };
    // The expected index is completed / each, wrapped by count: 23 / 6 gives 3, the last of four
    // palettes, and 24 / 6 gives 4, which wraps to 0. A period of 0 or a count of 0 must yield 0
    // rather than a division by zero.
    for (const Case& c : {Case{0, 6, 4, 0}, Case{5, 6, 4, 0}, Case{6, 6, 4, 1}, Case{11, 6, 4, 1}, Case{23, 6, 4, 3},
                          Case{24, 6, 4, 0}, Case{40, 0, 4, 0}, Case{7, 1, 4, 3}, Case{3, 6, 0, 0}})
        EXPECT_EQ(PalitraManager::PaletteIndex(c.completed, c.each, c.count), c.index)
            << c.completed << " levels, every " << c.each << ", " << c.count << " palettes";
}

class PaletteTest : public ::testing::Test {
protected:
    // Both pointers are borrowed from entities living in world. That member is declared first, so
    // it is ready before this body runs.
    PaletteTest() {
        scene = world->CreateEntity("Scene")->AddComponent<engine::RenderSettings>();
        manager = engine::Instantiate("palettes/palitra_manager.json")->GetComponent<PalitraManager>();
    }
    // An entity of the level with a colouring component, given as template JSON.
    engine::Entity* Make(const engine::Json& root) {
        std::string error;
        auto t = engine::Template::Create("test/coloured.json", {{"type", "Template"}, {"root", root}}, &error);
        EXPECT_TRUE(t) << error;
        engine::Entity* e = engine::Instantiate(*t);
        // Colouring happens on a component's first frame, so without this step callers would see
        // the entity uncoloured.
        world.Frames(1);
        return e;
    }
    test::GameTestWorld world;
    engine::RenderSettings* scene = nullptr;
    PalitraManager* manager = nullptr;
};

TEST_F(PaletteTest, TheGamesPaletteEventSelectsByCompletedLevels) {
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->Palitras().size(), 4u);
    game::Saves::LevelComplete().SetValue(8);
    game::GameEvents::OnGamePalitra.Raise();
    // Both numbers agree with a period of six levels: 8 / 6 is 1, with 2 left over.
    EXPECT_EQ(PalitraManager::SelectIndexPalitra, 1);
    EXPECT_EQ(PalitraManager::StepBeforeChangePalitra, 2);
    const auto& palette = manager->SelectedPalitra();
    ASSERT_EQ(palette, manager->Palitras()[1]);
    EXPECT_EQ(scene->skybox, palette->_skyBox);
    EXPECT_EQ(scene->fogColor, palette->ColorFog);
    EXPECT_EQ(engine::Shader::GetGlobalColor("_ShadowColor"), palette->colorShadow);
}

TEST_F(PaletteTest, LookupsAreCachedUntilTheNextSelection) {
    game::Saves::LevelComplete().SetValue(0);
    manager->SelectPalitra();
    // Keeps the address, not a copy, so the next lookup can be compared by identity. The pointer
    // is not used again after the second selection below, which may replace the cached result.
    const auto* first = &manager->GetMaterials("Road");
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(&manager->GetMaterials("Road"), first);  // one cached result for every asker
    EXPECT_EQ(manager->GetMaterials("Road")[0], manager->Palitras()[0]->FindMaterials("Road")->at(0));
    // Six completed levels move the index from 0 to 1. A cache that survived the selection would
    // still return the material of palette 0.
    game::Saves::LevelComplete().SetValue(6);
    manager->SelectPalitra();
    EXPECT_EQ(manager->GetMaterials("Road")[0], manager->Palitras()[1]->FindMaterials("Road")->at(0));
}

TEST_F(PaletteTest, AMissingKeyGivesNothingAndWhite) {
    // No level count is set, since the key is expected to be absent from whichever palette gets
    // selected.
    manager->SelectPalitra();
    EXPECT_TRUE(manager->GetMaterials("NoSuchKey").empty());
    EXPECT_EQ(manager->GetSprite("NoSuchKey"), nullptr);
    EXPECT_EQ(manager->GetMaterialTMP("NoSuchKey"), nullptr);
    EXPECT_EQ(manager->GetEnvirovment("NoSuchKey"), nullptr);
    EXPECT_EQ(manager->GetColor("NoSuchKey"), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(manager->GetColorFont("NoSuchKey"), (engine::Color{1, 1, 1, 1}));
}

TEST_F(PaletteTest, ColouringComponentsTakeTheirKeysOnTheirFirstFrame) {
    game::Saves::LevelComplete().SetValue(13);  // palette 2
    game::GameEvents::OnGamePalitra.Raise();
    const auto& palette = *manager->Palitras()[2];
    engine::Entity* road = Make({{"name", "Road"},
                                 {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}},
                                                 {{"type", "Coloring"}, {"_key", "Road"}}}}});
    EXPECT_EQ(road->GetComponent<engine::Renderer>()->SharedMaterials(), *palette.FindMaterials("Road"));
    // Starts with a red material so that the unknown key has something to remove: the renderer
    // must end up with an empty list, not with its old look.
    engine::Entity* bare = Make({{"name", "Bare"},
                                 {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"materials", {{{"asset", "materials/red.json"}}}}},
                                                 {{"type", "Coloring"}, {"_key", "Missing"}}}}});
    EXPECT_TRUE(bare->GetComponent<engine::Renderer>()->SharedMaterials().empty());
    engine::Entity* label = Make({{"name", "Label"},
                                  {"components", {{{"type", "TextMesh"}},
                                                  {{"type", "ColoringTMP"}, {"_key", "Label"}, {"_tmp", {{"ref", ".#TextMesh"}}}}}}});
    EXPECT_EQ(label->GetComponent<engine::TextMesh>()->SharedMaterial(), palette.FindMaterialTMP("Label"));
    // The holder is moved and turned on purpose. At the origin without rotation, the checks below
    // could not tell whether the decoration follows the holder's position but ignores its 90
    // degree turn.
    engine::Entity* env = Make({{"name", "Env"},
                                {"transform", {{"position", {0, 0, 30}}, {"rotation", {0, 90, 0}}}},
                                {"components", {{{"type", "ColoringEnv"}, {"_key", "Environment"}}}}});
    ASSERT_EQ(env->GetTransform().ChildCount(), 1u);
    engine::Transform& decoration = env->GetTransform().GetChild(0);
    EXPECT_EQ(decoration.GetEntity().Name(), "Environment_Dusk");
    EXPECT_NEAR(decoration.Position().z, 30, 1e-4);
    EXPECT_NEAR(engine::Math::EulerAngles(decoration.Rotation()).y, 0, 1e-3);  // its own rotation, not the holder's
}

// A 3D text draws its glyphs out of the font atlas by alpha: an opaque material shows blocks.
TEST_F(PaletteTest, EveryPaletteDrawsTextWithATextMaterial) {
    for (const auto& palette : manager->Palitras())
        for (const game::PalitraTMP& entry : palette->_palitrasTMP) {
            // Stops the test on an empty entry, because the next line dereferences the material.
            ASSERT_TRUE(entry._materialTMP) << palette->AssetPath() << " " << entry._key;
            EXPECT_TRUE(game::IsTextMaterial(*entry._materialTMP)) << palette->AssetPath() << " " << entry._key;
        }
}

TEST_F(PaletteTest, ATextColouringRefusesAMaterialThatIsNotForText) {
    manager->SelectPalitra();
    // This is the material object the palette itself holds, so changing its flag changes what the
    // colouring component will find under the key.
    const auto label = manager->Palitras()[0]->FindMaterialTMP("Label");
    ASSERT_TRUE(label);
    label->transparent = false;  // as if the palette's label look were a plain material
    std::vector<std::string> errors;
    // The listener writes into a local vector by reference and therefore has to be removed before
    // the test ends. Removing it right after Make also limits the count to errors raised while the
    // entity is built and runs its first frame.
    const int token = engine::Log::AddListener([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    engine::Entity* text = Make({{"name", "Label"},
                                 {"components", {{{"type", "TextMesh"}},
                                                 {{"type", "ColoringTMP"}, {"_key", "Label"}, {"_tmp", {{"ref", ".#TextMesh"}}}}}}});
    engine::Log::RemoveListener(token);
    // Restored before the assertions, since a failed ASSERT returns early and would leave the
    // shared material changed. From here on label counts as a text material again, so the
    // EXPECT_NE below is what proves it was refused.
    label->transparent = true;
    const auto own = text->GetComponent<engine::TextMesh>()->SharedMaterial();
    ASSERT_TRUE(own);
    EXPECT_NE(own, label);
    EXPECT_TRUE(game::IsTextMaterial(*own));  // the text's own look stays
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not a text material"), std::string::npos) << errors[0];
}

TEST(PaletteContent, ATextEntryMustHoldATextMaterial) {
    struct Case {
        const char* name;
        const char* material;
        bool accepted;
    };
    // The first case is the accepted form. The others each differ from it in one point: not
    // transparent, a lit shader, or a main texture of its own.
    const Case cases[] = {
        {"text", R"({ "type": "Material", "shader": "Unlit", "transparent": true })", true},
        {"opaque", R"({ "type": "Material", "shader": "Unlit" })", false},
        {"lit", R"({ "type": "Material", "shader": "Lit", "transparent": true })", false},
        {"textured", R"({ "type": "Material", "shader": "Unlit", "transparent": true,
                         "textures": { "_MainTex": { "texture": "checker" } } })", false},
    };
    const std::string dir = test::MakeTempDir();
    // A valid material for the first entry of every palette below, so a refusal has to name entry
    // 1 in its error path and not merely the first entry.
    test::WriteFile(dir, "m/title.json", cases[0].material);
    for (const Case& c : cases) {
        test::WriteFile(dir, std::string("m/") + c.name + ".json", c.material);
        test::WriteFile(dir, std::string("p/") + c.name + ".json", std::string(R"({ "type": "PalitraAsset", "_palitrasTMP": [
            { "_key": "Title", "_materialTMP": { "asset": "m/title.json" } },
            { "_key": "Label", "_materialTMP": { "asset": "m/)") + c.name + R"(.json" } } ] })");
    }
    test::TestWorld world;
    engine::Assets::SetRoot(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto record = engine::Assets::LoadRecord(std::string("p/") + c.name + ".json", &error);
        EXPECT_EQ(record != nullptr, c.accepted) << error;
        if (!c.accepted) {
            EXPECT_NE(error.find("/_palitrasTMP/1/_materialTMP"), std::string::npos) << error;
            EXPECT_NE(error.find("not a text material"), std::string::npos) << error;
        }
    }
    // The asset root and cache are global. Later tests need the game's folder back, and no records
    // loaded from the temporary one.
    engine::Assets::SetRoot(SNACK_ASSETS_DIR);
    engine::Assets::ClearCache();
}

TEST_F(PaletteTest, ASecondManagerRemovesItself) {
    // Held through a Ref because the entity destroys itself during the next frame: the Ref then
    // tests false, where a raw pointer would dangle.
    engine::Ref<engine::Entity> second = engine::Instantiate("palettes/palitra_manager.json");
    ASSERT_TRUE(second);
    world.Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(PalitraManager::Instance(), manager);
}

}  // namespace
