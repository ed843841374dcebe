#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "game/core/game_events.h"
#include "game/level/coloring.h"
#include "game/level/palitra_manager.h"
#include "game/saves/saves.h"
#include "support/game_test_world.h"

namespace {

using game::PalitraManager;

TEST(PaletteIndex, ChangesEveryFewLevelsAndCycles) {
    struct Case {
        int completed, each, count, index;
    };
    for (const Case& c : {Case{0, 6, 4, 0}, Case{5, 6, 4, 0}, Case{6, 6, 4, 1}, Case{11, 6, 4, 1}, Case{23, 6, 4, 3},
                          Case{24, 6, 4, 0}, Case{40, 0, 4, 0}, Case{7, 1, 4, 3}, Case{3, 6, 0, 0}})
        EXPECT_EQ(PalitraManager::PaletteIndex(c.completed, c.each, c.count), c.index)
            << c.completed << " levels, every " << c.each << ", " << c.count << " palettes";
}

class PaletteTest : public ::testing::Test {
protected:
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
    const auto* first = &manager->GetMaterials("Road");
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(&manager->GetMaterials("Road"), first);  // one cached result for every asker
    EXPECT_EQ(manager->GetMaterials("Road")[0], manager->Palitras()[0]->FindMaterials("Road")->at(0));
    game::Saves::LevelComplete().SetValue(6);
    manager->SelectPalitra();
    EXPECT_EQ(manager->GetMaterials("Road")[0], manager->Palitras()[1]->FindMaterials("Road")->at(0));
}

TEST_F(PaletteTest, AMissingKeyGivesNothingAndWhite) {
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
    engine::Entity* bare = Make({{"name", "Bare"},
                                 {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"materials", {{{"asset", "materials/red.json"}}}}},
                                                 {{"type", "Coloring"}, {"_key", "Missing"}}}}});
    EXPECT_TRUE(bare->GetComponent<engine::Renderer>()->SharedMaterials().empty());
    engine::Entity* label = Make({{"name", "Label"},
                                  {"components", {{{"type", "TextMesh"}},
                                                  {{"type", "ColoringTMP"}, {"_key", "Label"}, {"_tmp", {{"ref", ".#TextMesh"}}}}}}});
    EXPECT_EQ(label->GetComponent<engine::TextMesh>()->SharedMaterial(), palette.FindMaterialTMP("Label"));
    engine::Entity* env = Make({{"name", "Env"},
                                {"transform", {{"position", {0, 0, 30}}, {"rotation", {0, 90, 0}}}},
                                {"components", {{{"type", "ColoringEnv"}, {"_key", "Environment"}}}}});
    ASSERT_EQ(env->GetTransform().ChildCount(), 1u);
    engine::Transform& decoration = env->GetTransform().GetChild(0);
    EXPECT_EQ(decoration.GetEntity().Name(), "Environment_Dusk");
    EXPECT_NEAR(decoration.Position().z, 30, 1e-4);
    EXPECT_NEAR(engine::Math::EulerAngles(decoration.Rotation()).y, 0, 1e-3);  // its own rotation, not the holder's
}

TEST_F(PaletteTest, ASecondManagerRemovesItself) {
    engine::Ref<engine::Entity> second = engine::Instantiate("palettes/palitra_manager.json");
    ASSERT_TRUE(second);
    world.Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(PalitraManager::Instance(), manager);
}

}  // namespace
