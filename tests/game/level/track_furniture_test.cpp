/*
 * Checks a scrolling treadmill belt and a platform that carries characters by building entities
 * from inline JSON, stepping a test world and reading the results back from the components.
 * FromJson passes the JSON through a template, so component types, references and layers are
 * resolved on the way to the live entity. The treadmill tests compare the accumulated offset with
 * the number of frames that should have scrolled. The platform tests share a fixture with a
 * trigger box, and they step a few frames after placing or moving a character before asking whom
 * the platform carries.
 */
#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/level/platform.h"
#include "game/level/treadmill.h"
#include "support/game_test_world.h"

namespace {

// Wraps the entity JSON as the root of a template document. If the template cannot be created, the
// failure and its error text are recorded before null is returned.
engine::Entity* FromJson(const engine::Json& root) {
    std::string error;
    auto t = engine::Template::Create("test/furniture.json", {{"type", "Template"}, {"root", root}}, &error);
    EXPECT_TRUE(t) << error;
    return t ? engine::Instantiate(*t) : nullptr;
}

TEST(Treadmill, TextureKeepsItsSizeWhateverTheBeltLength) {
    struct Case {
        float start, end, scale;
    };
    // The y scale is proportional to the belt length: 3.101504 units give 1.4, twice that length
    // gives 2.8, and a belt of no length gives 0.
    for (const Case& c : {Case{0, 3.101504f, 1.4f}, Case{-3.101504f, 3.101504f, 2.8f}, Case{2, 2, 0}})
        EXPECT_NEAR(game::Treadmill::TextureScale(c.start, c.end).y, c.scale, 1e-5) << c.start << ".." << c.end;
    EXPECT_EQ(game::Treadmill::TextureScale(0, 10).x, 1);
}

TEST(Treadmill, ScrollsOnceAtStartThenOnlyWhileActive) {
    test::GameTestWorld world;
    engine::Entity* belt = FromJson(
        {{"name", "Belt"},
         {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"materials", {{{"asset", "materials/treadmill.json"}}}}},
                         {{"type", "Treadmill"}, {"rend", {{"ref", ".#MeshRenderer"}}}, {"start", {{"ref", "Start"}}},
                          {"end", {{"ref", "End"}}}, {"speed", 3}}}},
         {"children", {{{"name", "Start"}, {"transform", {{"position", {0, 0, -3.101504}}}}},
                       {{"name", "End"}, {"transform", {{"position", {0, 0, 3.101504}}}}}}}});
    auto* treadmill = belt->GetComponent<game::Treadmill>();
    world.Frames(1);
    const float frame = 1.0f / 60.0f;
    EXPECT_NEAR(treadmill->Offset(), 3 * frame, 1e-5);
    world.Frames(5);
    EXPECT_NEAR(treadmill->Offset(), 3 * frame, 1e-5);  // inactive: still
    treadmill->Activate();
    world.Frames(10);
    // One scrolled frame at the start plus ten active ones make 11 frames at speed 3, so 33/60 =
    // 0.55; the five idle frames add nothing.
    EXPECT_NEAR(treadmill->Offset(), 33 * frame, 1e-4);
    treadmill->Deactive();
    world.Frames(10);
    EXPECT_NEAR(treadmill->Offset(), 33 * frame, 1e-4);
    auto material = belt->GetComponent<engine::Renderer>()->GetMaterial();
    EXPECT_NEAR(material->GetTextureOffset("_Texture").y, 33 * frame, 1e-4);
    EXPECT_NEAR(material->GetTextureScale("_Texture").y, 2.8f, 1e-4);
    // Each belt scrolls its own copy of the material.
    EXPECT_EQ(engine::Assets::Load<engine::Material>("materials/treadmill.json")->GetTextureOffset("_Texture").y, 0);
}

class PlatformTest : public ::testing::Test {
protected:
    // Kinematic and without gravity, so the body does not fall between frames and its position can
    // be compared exactly with the requested moves.
    engine::Entity* Character(const char* layer) {
        return FromJson({{"name", "Character"},
                         {"layer", layer},
                         {"transform", {{"position", {0, 0.5, 0}}}},
                         {"components", {{{"type", "BoxCollider"}, {"size", {0.5, 1, 0.5}}},
                                         {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}}}});
    }
    test::GameTestWorld world;
    // Must stay declared after world: members are initialised in declaration order, and the
    // platform is instantiated into that world.
    game::Platform* platform = FromJson({{"name", "Platform"},
                                         {"components", {{{"type", "BoxCollider"}, {"size", {4, 2, 4}}, {"isTrigger", true}},
                                                         {{"type", "Platform"}, {"layers", {"Player"}}}}}})
                                   ->GetComponent<game::Platform>();
};

TEST_F(PlatformTest, CarriesTheCharacterStandingOnItButNotAJump) {
    engine::Entity* heroine = Character("Player");
    world.Frames(3);
    auto* body = heroine->GetComponent<engine::Rigidbody>();
    ASSERT_EQ(platform->Carried(), body);
    // The squared length is 0.09 + 0.16 = 0.25, below the limit of 1, so the whole move is
    // applied.
    platform->MoveCharacterController({0.3f, 0, 0.4f});
    EXPECT_NEAR(body->Position().x, 0.3f, 1e-4);
    EXPECT_NEAR(body->Position().z, 0.4f, 1e-4);
    platform->MoveCharacterController({1, 0, 0});  // a squared length of 1 is too far for a ride
    EXPECT_NEAR(body->Position().x, 0.3f, 1e-4);
}

TEST_F(PlatformTest, IgnoresOtherLayersAndForgetsWhoLeaves) {
    engine::Entity* prop = Character("Default");
    world.Frames(3);
    EXPECT_EQ(platform->Carried(), nullptr);
    // Clears the spot, so the next character stands there alone.
    world->DestroyImmediate(prop);
    engine::Entity* heroine = Character("Player");
    world.Frames(3);
    ASSERT_NE(platform->Carried(), nullptr);
    // The trigger is 4 units deep, so z = 20 is far outside it.
    heroine->GetComponent<engine::Rigidbody>()->SetPosition({0, 0.5f, 20});
    world.Frames(3);
    EXPECT_EQ(platform->Carried(), nullptr);
}

}  // namespace
