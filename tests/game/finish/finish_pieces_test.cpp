// The pieces of the two finishes on their own: which levels get a boss, the payout's formula, the
// tiles' memory of the farthest one reached, the barriers of each distance level, the tap pump and
// the boss finish line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/smooth_path.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/finish/barriers.h"
#include "game/finish/fight_jiggle_system.h"
#include "game/finish/finish_altertative_logic.h"
#include "game/finish/finish_factory.h"
#include "game/finish/finish_line_logic.h"
#include "game/finish/finish_tap_pump.h"
#include "game/growth/tap_grow_ui.h"
#include "game/level/level_controller.h"
#include "game/player/finish_camera_controller.h"
#include "support/game_test_world.h"

namespace {

// Checks the finish code at two depths. The payout and the barrier layout are static calls
// compared with tables of numbers, while the tiles, the barrier rebuild, the tap pump and the boss
// line run in a test world. Those tests build an authored finish or a single component, then move
// a probe, queue pointer input, write a save or raise an event, step some frames, and read the
// result. Static saves and events carry values between the parts, so the write or raise has to
// come before the frames that let it take effect.
TEST(FinishChoice, TheBossPeriodSwitchPicksTheBossLevels) {
    struct Case {
        const char* period;
        std::vector<int> bosses;
    };
    // An empty period and one with no rule of its own, period_9, both fall back to every third
    // level, so period_9 gives 3, 6, 9, 12 and not just 9.
    const Case cases[] = {{"", {3, 6, 9, 12}},          {"period_3", {3, 6, 9, 12}}, {"period_2", {2, 4, 6, 8, 10, 12}},
                          {"period_4", {4, 8, 12}},     {"period_5", {5, 10}},       {"period_9", {3, 6, 9, 12}}};
    test::GameTestWorld world;
    for (const Case& c : cases) {
        // The period goes through the save and back, so the stored string is tested along with the
        // level rule.
        game::Saves::PeriodShowBoss().SetValue(c.period);
        std::vector<int> bosses;
        for (int level = 1; level <= 12; ++level)
            if (game::LevelController::IsFightLevel(level, game::Saves::GetPeriodShowBoss())) bosses.push_back(level);
        EXPECT_EQ(bosses, c.bosses) << c.period;
    }
}

TEST(Payout, CoinsAreTheMultiplierTimesTheWholePartOfHerSizeIgnoringItsSign) {
    struct Case {
        float factor, health;
        int coins;
    };
    // The size loses its fraction before the multiplication and the product loses its own
    // afterwards: 3.2 x 0.9 is 3.2 x 0 = 0, whereas multiplying first would give 2.88 and pay 2.
    const Case cases[] = {
        {1, 7.9f, 7},      // no tile reached: the multiplier stays 1
        {1, -1.5f, 1},     // whole part -1, counted as 1
        {1.6f, 4, 6},      // 6.4
        {2.4f, 13, 31},    // 31.2
        {20, -2, 40},      // the end tile at the smallest size
        {3.2f, 0.9f, 0},   // less than a whole point of size pays nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::FinishAltertativeLogic::Coins(c.factor, c.health), c.coins) << c.factor << " x " << c.health;
}

// The regular finish as authored, with a probe that stands for the flying rival: a small body
// tagged like her limbs, put down on one tile after another.
class TilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        finish = engine::Instantiate("finish/regular.json");
        ASSERT_TRUE(finish);
        world.Frames(2);
        payout = finish->GetComponentInChildren<game::FinishAltertativeLogic>(true);
        // Tiles are filed under their own number, not in the order the search returns them, so
        // tiles[6] is the tile that multiplies by 1 + 0.2 x 6. The vector grows to the highest
        // number plus one.
        for (auto* tile : finish->GetComponentsInChildren<game::FinishFactory>(true))
            tiles.resize(std::max<std::size_t>(tiles.size(), tile->NumberMultiplay() + 1)), tiles[tile->NumberMultiplay()] = tile;
        probe = world->CreateEntity("Limb");
        probe->SetTag("Enemy");
        probe->SetLayer(engine::Layers::NameToLayer("Ragdoll"));
        probe->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        auto* body = probe->AddComponent<engine::Rigidbody>();
        // Kinematic, so the probe stays on the tile it is put on instead of falling or being
        // pushed off.
        body->SetIsKinematic(true);
        Away();
    }
    // Parks the probe high above and behind the floor, with a few frames for any contact to end.
    void Away() {
        probe->GetTransform().SetPosition({0, 30, -50});
        world.Frames(3);
    }
    // Leaving first makes each call a fresh entry, even when the same tile is touched twice in a
    // row.
    void TouchDown(int tile) {
        Away();
        probe->GetTransform().SetPosition(tiles[static_cast<std::size_t>(tile)]->GetTransform().Position());
        world.Frames(3);
    }
    test::GameTestWorld world;
    engine::Entity* finish = nullptr;
    game::FinishAltertativeLogic* payout = nullptr;
    std::vector<game::FinishFactory*> tiles;
    engine::Entity* probe = nullptr;
};

TEST_F(TilesTest, TheHighestMultiplierReachedStaysAndTheLastTileEnteredBlinks) {
    ASSERT_EQ(tiles.size(), 96u);
    EXPECT_FLOAT_EQ(payout->FactoryCoin(), 1);
    // The farther tile comes first on purpose: the multiplier must stay at tile 6's 1 + 0.2 x 6 =
    // 2.2 while the blink follows tile 2, the last one entered.
    TouchDown(6);
    TouchDown(2);
    EXPECT_TRUE(tiles[6]->IsActive());
    EXPECT_TRUE(tiles[2]->IsActive());
    EXPECT_FALSE(tiles[4]->IsActive());
    EXPECT_FLOAT_EQ(payout->FactoryCoin(), 1 + 0.2f * 6);
    // The save keeps the tile's number, 6, not the multiplier 2.2.
    EXPECT_EQ(game::Saves::FinishWellDestroyed().Value(), 6);

    ASSERT_TRUE(payout->OnFinishFX);
    payout->OnFinishFX();
    EXPECT_TRUE(tiles[2]->IsBlinking());
    EXPECT_FALSE(tiles[6]->IsBlinking());
    world.Seconds(1);
    EXPECT_FALSE(tiles[2]->IsBlinking());  // once through its curve
}

TEST_F(TilesTest, ATileReachedAgainChangesNothingAndTheFarthestEverIsKeptAcrossLevels) {
    // A record from an earlier level, beyond the tile touched below: reaching tile 5 must not
    // lower it, though this level's multiplier still becomes 1 + 0.2 x 5 = 2.
    game::Saves::FinishWellDestroyed().SetValue(9);
    TouchDown(5);
    TouchDown(5);
    EXPECT_FLOAT_EQ(payout->FactoryCoin(), 2);
    EXPECT_EQ(game::Saves::FinishWellDestroyed().Value(), 9);
}

TEST_F(TilesTest, NothingButTheRivalLightsATileUp) {
    // Only the tag differs from the other tile tests; layer, collider and path stay the same, so
    // the tag alone must keep the tile dark.
    probe->SetTag("Player");
    TouchDown(3);
    EXPECT_FALSE(tiles[3]->IsActive());
    EXPECT_FLOAT_EQ(payout->FactoryCoin(), 1);
}

TEST(Barriers, EachDistanceLevelOpensMoreTilesAndABarrierStandsOnEveryFewTilesBeyond) {
    struct Case {
        int level, unlock, step, tiles;
        std::vector<int> barriers;
    };
    // The first barrier stands on tile unlock - 1 + (level - 1) x step, counted from 0, and the
    // rest follow every step tiles, short of the last tile. Level 3 with unlock 5 and step 3
    // starts at 4 + 2 x 3 = 10; level 6 would start at 4 + 15 = 19, the last of 20 tiles, so it
    // has none.
    const Case cases[] = {
        {1, 5, 3, 20, {4, 7, 10, 13, 16}},             // 19 is the last tile: never a barrier
        {2, 5, 3, 20, {7, 10, 13, 16}},
        {3, 5, 3, 20, {10, 13, 16}},
        {6, 5, 3, 20, {}},                             // the whole floor is open
        {1, 5, 1, 10, {4, 5, 6, 7, 8}},                // a barrier on every tile beyond, but the last
        {1, 1, 2, 6, {0, 2, 4}},
        {1, 5, 3, 96, {4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 52, 55, 58, 61, 64, 67, 70, 73,
                       76, 79, 82, 85, 88, 91, 94}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::BarriersAddedFinish::BarrierTiles(c.level, c.unlock, c.step, c.tiles), c.barriers)
            << "level " << c.level << ", unlock " << c.unlock << ", step " << c.step;
}

TEST(Barriers, AnUpgradeInTheMiddleOfALevelRebuildsThemWhole) {
    test::GameTestWorld world;
    engine::Entity* finish = engine::Instantiate("finish/regular.json");
    world.Frames(2);
    auto* barriers = finish->GetComponentInChildren<game::BarriersAddedFinish>(true);
    // Level 1 on 96 tiles puts barriers on 4, 7, ... 94, which is (94 - 4) / 3 + 1 = 31.
    ASSERT_EQ(barriers->Wells().size(), 31u);
    const float start = barriers->GetTransform().Position().z;
    // Barriers are placed by tile number times the tile length, so the first one, on tile 4,
    // stands four lengths from the start.
    EXPECT_NEAR(barriers->Wells().front()->GetTransform().Position().z, start + 4 * 4.538228f, 1e-3f);
    // Copied as Ref handles, which turn false once their entity is gone; raw pointers could not be
    // checked after the rebuild.
    std::vector<engine::Ref<engine::Entity>> before = barriers->Wells();

    // Writing the save is the only trigger: the barriers must notice the new level by themselves
    // within the next frame.
    game::Saves::LevelUpgradeWells().SetValue(2);
    world.Frames(1);
    EXPECT_EQ(barriers->WellTiles(), game::BarriersAddedFinish::BarrierTiles(2, 5, 3, 96));
    EXPECT_NEAR(barriers->Wells().front()->GetTransform().Position().z, start + 7 * 4.538228f, 1e-3f);
    for (auto& old : before) EXPECT_FALSE(old) << "every earlier barrier is gone";
}

// The tap phase: taps pump her up and a well filled tap bar gives back the full finish speed.
TEST(TapPump, EveryThirdTapPumpsAndAFilledBarRestoresTheSpeedOnce) {
    test::GameTestWorld world;
    auto* pump = world->CreateEntity("Finish")->AddComponent<game::FinishTapPump>();
    std::vector<std::pair<int, int>> pumps;
    int bonus = 0;
    auto a = game::GameEvents::OnFinishBonusAssTap.Listen([&](int h, int p) { pumps.emplace_back(h, p); });
    auto b = game::GameEvents::OnFinishBonusTap.Listen([&] { ++bonus; });
    // Press and release fall in separate frames, so this is a slow tap that takes two frames.
    auto tap = [&] {
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 300}});
        world.Frames(1);
        engine::Input::QueuePointer({0, engine::PointerEventType::Up, {270, 300}});
        world.Frames(1);
    };
    // AmountTap is static and outlives a finish, so a full bar left behind must not earn the bonus
    // in the next one.
    game::TapGrowUI::AmountTap = 1;  // the bar of an earlier finish
    tap();
    EXPECT_TRUE(pumps.empty()) << "no tap phase yet";
    game::GameEvents::OnFinishTapStart.Raise();
    world.Frames(2);
    EXPECT_EQ(bonus, 0) << "an old bar's fill does not count before a tap of this phase";
    game::TapGrowUI::AmountTap = 0.1f;
    // Twelve taps pump on the 3rd, 6th, 9th and 12th; the bar at 0.1 is too low for the bonus.
    for (int i = 0; i < 12; ++i) tap();
    EXPECT_EQ(pumps, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {1, 0}, {1, 1}}));  // praise on the fourth
    EXPECT_EQ(bonus, 0);
    game::TapGrowUI::AmountTap = 0.45f;
    world.Frames(1);
    tap();
    EXPECT_EQ(bonus, 1);
    // The bar is still filled, so these taps would raise the bonus again if it were not limited to
    // once per phase. They also run into the cap: 53 taps would otherwise make 17 pumps.
    for (int i = 0; i < 40; ++i) tap();
    EXPECT_EQ(bonus, 1);
    EXPECT_EQ(pump->Pumped(), 10) << "at most ten points";
    game::GameEvents::OnFinishTapStop.Raise();
    tap();
    // 12 + 1 + 40 = 53: the taps before the phase started and after it stopped are not counted.
    EXPECT_EQ(pump->Taps(), 53);
}

// Taps of a fast finger or a script, several in one frame, each count: twelve taps in six frames
// pump as often as twelve slow ones.
TEST(TapPump, EveryTapWithinOneFrameCounts) {
    test::GameTestWorld world;
    auto* pump = world->CreateEntity("Finish")->AddComponent<game::FinishTapPump>();
    int pumps = 0;
    auto a = game::GameEvents::OnFinishBonusAssTap.Listen([&](int, int) { ++pumps; });
    game::GameEvents::OnFinishTapStart.Raise();
    world.Frames(1);
    for (int frame = 0; frame < 6; ++frame) {
        // Both presses and releases are queued before the frame runs, so the pointer is up again
        // by its end. A pump that looked only at the final pointer state would miss them all.
        for (int i = 0; i < 2; ++i) {
            engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 300}});
            engine::Input::QueuePointer({0, engine::PointerEventType::Up, {270, 300}});
        }
        world.Frames(1);
    }
    EXPECT_EQ(pump->Taps(), 12);
    EXPECT_EQ(pumps, 4);
}

TEST(FinishLine, CrossingItSetsTheCameraGoingAndTheFightStartsWhenItArrives) {
    test::GameTestWorld world;
    engine::Entity* finish = engine::Instantiate("finish/boss_ass.json");
    ASSERT_TRUE(finish);
    world.Frames(2);
    auto* line = finish->GetComponentInChildren<game::FinishLineLogic>(true);
    engine::Transform* camera_path = finish->GetTransform().Find("FinishCamera/Path");
    auto* path = camera_path ? camera_path->GetEntity().GetComponent<engine::SmoothPath>() : nullptr;
    ASSERT_TRUE(line && path);
    // The line at local z 1 spaces the camera's way points by -7, 10, 8 and 7.2.
    std::vector<float> z;
    for (auto& w : path->waypoints) z.push_back(w.position.z);
    ASSERT_EQ(z.size(), 4u);
    // The spacings add up from the line: 1 - 7 = -6, then -6 + 10 = 4, 4 + 8 = 12 and 12 + 7.2 =
    // 19.2.
    EXPECT_FLOAT_EQ(z[0], -6);
    EXPECT_FLOAT_EQ(z[1], 4);
    EXPECT_FLOAT_EQ(z[2], 12);
    EXPECT_FLOAT_EQ(z[3], 19.2f);

    // One list for all three events, so the comparisons below check their order and also that
    // nothing extra was raised.
    std::vector<std::string> events;
    auto a = game::GameEvents::OnFinishGame.Listen([&] { events.emplace_back("FinishGame"); });
    auto b = game::GameEvents::OnFightJiggleGame.Listen([&] {
        events.emplace_back("FightJiggleGame");
        game::GameEvents::OnFightJiggleStart.Raise();  // what the hub does
    });
    // Listened to only to prove its absence: a win raised on the camera's arrival would show up as
    // an extra entry.
    auto c = game::GameEvents::OnGameGateWin.Listen([&](int coins) { events.push_back("GateWin " + std::to_string(coins)); });
    auto* camera = finish->GetComponentInChildren<game::FinishCameraController>(true);
    EXPECT_FALSE(camera->GetEntity().ActiveInHierarchy());
    // Called directly, without moving a heroine over the line; the camera must be on at once, as
    // no frame runs before the next check.
    line->OnFinishGame();
    EXPECT_TRUE(camera->GetEntity().ActiveInHierarchy());
    // The two waits bracket the camera's arrival: not yet after 2.9 s, but done by 3.2 s.
    world.Seconds(2.9f);
    EXPECT_EQ(events, std::vector<std::string>{"FinishGame"});
    world.Seconds(0.3f);
    EXPECT_EQ(events, (std::vector<std::string>{"FinishGame", "FightJiggleGame"})) << "the fight decides, later";
    EXPECT_TRUE(line->IsFightStarted());
    auto* fight = finish->GetComponentInChildren<game::FightJiggleSystem>(true);
    ASSERT_TRUE(fight);
    // The fight got this far through the start event raised in the listener above; without that
    // raise nothing here would stand in for the hub.
    EXPECT_TRUE(fight->IsSetUp() && fight->IsStarted());
}

}  // namespace
