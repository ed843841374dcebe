/*
 * Lays finish floors from small templates written to a temporary folder and checks the order,
 * spacing, multipliers and labels of the sectors. A recording component stands in for the real
 * sector and keeps what the generator passes to it. The fixture writes the files, points the asset
 * root at them, instantiates the optional settings and then the generator, and runs a frame before
 * reading the children. A final test looks at the authored finish templates instead.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/assets.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/render/text_mesh.h"
#include "game/core/game_assets.h"
#include "game/level/finish_flor_generator.h"
#include "game/level/finish_sector.h"
#include "support/game_test_world.h"

namespace {

// Records what the floor builder tells a sector.
class RecordingSector : public engine::Component, public game::IFinishSector {
public:
    void SetNumberMultiplay(int n) override { number = n; }
    void SetFactoryRoad(float m) override { multiplier = m; }
    void SetFinishAltertativeLogic(engine::Component* f) override { finish = f; }
    // Starts at a value no sector index can have, so a sector the generator skipped fails the
    // comparison, even the first one.
    int number = -1;
    float multiplier = 0;
    engine::Component* finish = nullptr;
};
// Lets the JSON templates below name this type among their components.
ENGINE_REGISTER_COMPONENT(RecordingSector);

TEST(FinishFloor, LabelsCarryOneDecimalButTheEndSectorNone) {
    struct Case {
        int j, n;
        float step;
        const char* label;
    };
    // The value is 1 + j * step: sector 94 gives 19.8 and sector 95, the last of 96, gives 20
    // without a decimal. The last two cases show that the position decides and not the value: 2.0
    // in the middle keeps its decimal, while 2.5 at the end becomes X2.
    for (const Case& c : {Case{0, 96, 0.2f, "X1.0"}, Case{1, 96, 0.2f, "X1.2"}, Case{2, 96, 0.2f, "X1.4"},
                          Case{94, 96, 0.2f, "X19.8"}, Case{95, 96, 0.2f, "X20"}, Case{0, 1, 0.2f, "X1"},
                          Case{3, 4, 0.5f, "X2"}, Case{2, 4, 0.5f, "X2.0"}})
        EXPECT_EQ(game::FinishFlorGenerator::SectorLabel(c.j, c.n, c.step), c.label) << c.j << " of " << c.n;
}

// Sector templates 0, 1, 2 and an end template, a generator using them, and optionally game
// settings with their own sector count.
class FinishFloorTest : public ::testing::Test {
protected:
    // A negative count writes no settings files, leaving the generator on its defaults; zero is a
    // real setting and is written. Each floor template has a TextMesh child, which is where the
    // label is read from.
    void Write(int sectors) {
        for (const char* name : {"Floor0", "Floor1", "Floor2", "FloorEnd"})
            test::WriteFile(dir, std::string("floor/") + name + ".json",
                            std::string(R"({ "type": "Template", "root": { "name": ")") + name +
                                R"(", "components": [ { "type": "RecordingSector" } ],
                                "children": [ { "name": "Label", "components": [ { "type": "TextMesh" } ] } ] } })");
        test::WriteFile(dir, "floor/generator.json", R"({ "type": "Template", "root": { "name": "Finish",
            "children": [
              { "name": "Payout", "components": [ { "type": "RecordingSector" } ] },
              { "name": "Floor", "transform": { "position": [0, 0, 10] }, "components": [ { "type": "FinishFlorGenerator",
                "_pfFloor": [ { "asset": "floor/Floor0.json" }, { "asset": "floor/Floor1.json" }, { "asset": "floor/Floor2.json" } ],
                "_pfFloorEnd": { "asset": "floor/FloorEnd.json" },
                "_finishAltertativeLogic": { "ref": "Payout#RecordingSector" } } ] } ] } })");
        if (sectors < 0) return;
        test::WriteFile(dir, "floor/game_settings.json",
                        R"({ "type": "GameSettings", "_stepFinishSector": 0.5, "_maxSectorFinish": )" +
                            std::to_string(sectors) + " }");
        test::WriteFile(dir, "floor/manager.json", R"({ "type": "Template", "root": { "name": "Settings",
            "components": [ { "type": "GameSettingsManager", "_gameSettings": { "asset": "floor/game_settings.json" } } ] } })");
    }
    std::vector<engine::Entity*> Lay(int sectors = -1) {
        Write(sectors);
        engine::Assets::SetRoot(dir);
        // The settings go in before the generator, so they are present by the time it lays its
        // sectors.
        if (sectors >= 0) engine::Instantiate("floor/manager.json");
        engine::Entity* finish = engine::Instantiate("floor/generator.json");
        world.Frames(1);
        payout = finish->GetTransform().Find("Payout")->GetEntity().GetComponent<RecordingSector>();
        std::vector<engine::Entity*> laid;
        engine::Transform* floor = finish->GetTransform().Find("Floor");
        // Children are collected in sibling order, which the tests take as the order of laying.
        for (std::size_t i = 0; i < floor->ChildCount(); ++i) laid.push_back(&floor->GetChild(i).GetEntity());
        return laid;
    }
    void TearDown() override {
        // TearDown runs while the world member is still alive. The cached assets are dropped
        // before their folder is deleted.
        engine::Assets::ClearCache();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Must stay declared above world, because members are initialised in declaration order and
    // world is built from this path.
    std::string dir = test::MakeTempDir("finish-floor");
    test::GameTestWorld world{{dir, false}};
    RecordingSector* payout = nullptr;
};

TEST_F(FinishFloorTest, SectorsTakeTheTemplatesInTurnAndTheEndTemplateLast) {
    auto laid = Lay(7);
    std::vector<std::string> names;
    for (auto* e : laid) names.push_back(e->Name());
    // The three templates repeat by index, 0 1 2 0 1 2, and the seventh place goes to the end
    // template, where the turn would have given Floor0.
    EXPECT_EQ(names, (std::vector<std::string>{"Floor0", "Floor1", "Floor2", "Floor0", "Floor1", "Floor2", "FloorEnd"}));
    for (std::size_t j = 0; j < laid.size(); ++j) {
        auto* sector = laid[j]->GetComponent<RecordingSector>();
        EXPECT_EQ(sector->number, static_cast<int>(j));
        EXPECT_FLOAT_EQ(sector->multiplier, 1.0f + 0.5f * static_cast<float>(j));
        // All sectors share the one Payout component that the generator's reference resolves to.
        EXPECT_EQ(sector->finish, payout);
        // Positions are local to the Floor entity, so its own z of 10 does not show up here:
        // sector 0 sits at 0 and sector 2 at about 9.08.
        EXPECT_NEAR(laid[j]->GetTransform().LocalPosition().z, 4.538228f * static_cast<float>(j), 1e-4);
    }
    EXPECT_EQ(laid[1]->GetComponentInChildren<engine::TextMesh>()->Text(), "X1.5");
    // The last sector has 1 + 6 * 0.5 = 4 and, being the end sector, no decimal.
    EXPECT_EQ(laid[6]->GetComponentInChildren<engine::TextMesh>()->Text(), "X4");
}

// With a count of one, index 0 is also the last, so the end template and the label without a
// decimal win over Floor0 and X1.0.
TEST_F(FinishFloorTest, ASingleSectorIsTheEndSector) {
    auto laid = Lay(1);
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0]->Name(), "FloorEnd");
    EXPECT_EQ(laid[0]->GetComponentInChildren<engine::TextMesh>()->Text(), "X1");
}

TEST_F(FinishFloorTest, NoSectorsWhenTheCountIsNotPositive) { EXPECT_TRUE(Lay(0).empty()); }

TEST_F(FinishFloorTest, WithoutGameSettingsTheDefaultNinetySixSectorsReachX20) {
    auto laid = Lay();
    ASSERT_EQ(laid.size(), 96u);
    EXPECT_EQ(laid[0]->GetComponentInChildren<engine::TextMesh>()->Text(), "X1.0");
    // With the default step of 0.2 the last sector reaches 1 + 95 * 0.2 = 20.
    EXPECT_EQ(laid[95]->GetComponentInChildren<engine::TextMesh>()->Text(), "X20");
}

TEST(FinishTemplates, TwoBossFinishesAndARegularOneWithItsFloor) {
    test::GameTestWorld world;
    for (const char* path : {"finish/boss_ass.json", "finish/boss_palm.json"}) {
        auto t = engine::Assets::LoadTemplate(path);
        ASSERT_TRUE(t) << path;
        EXPECT_TRUE(engine::Instantiate(*t)->GetTransform().Find("FinishLine")) << path;
    }
    engine::Entity* regular = engine::Instantiate("finish/regular.json");
    ASSERT_TRUE(regular);
    world.Frames(1);
    engine::Transform* floor = regular->GetTransform().Find("Floor");
    ASSERT_TRUE(floor);
    ASSERT_EQ(floor->ChildCount(), 96u);
    auto label = [&](std::size_t j) { return floor->GetChild(j).GetEntity().GetComponentInChildren<engine::TextMesh>()->Text(); };
    EXPECT_EQ(label(0), "X1.0");
    EXPECT_EQ(label(1), "X1.2");
    EXPECT_EQ(label(95), "X20");
    // The wall is found on the last sector and not on the one before it, which shows that the
    // authored end template is used for the end.
    EXPECT_TRUE(floor->GetChild(95).Find("EndWall"));
    EXPECT_FALSE(floor->GetChild(94).Find("EndWall"));
}

}  // namespace
