// The regular finish as authored, run by the real heroine: the slowed finish run and its tap phase,
// the bump, the rival's flight over the tiles, the barriers and the payout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../player/heroine_test_scene.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "game/core/game_events.h"
#include "game/finish/barriers.h"
#include "game/finish/finish_altertative_logic.h"
#include "game/finish/finish_factory.h"
#include "game/obstacles/enemy_finish_obstacle.h"
#include "game/states/finish_states.h"

namespace {

// Plain copies of what a run left behind. RunRegularFinish owns its scene, which is gone when it
// returns, so a test can hold two outcomes side by side. The -1 defaults keep "no win" and "no
// tile reached" apart from a real 0.
struct Outcome {
    bool won = false;
    int coins = -1;
    int tile = -1;  // the farthest tile reached
    float multiplier = 0;
    float rivalZ = 0;
    float launchLength = 0;
    float health = 0;
    std::vector<std::string> events;  // the finish's hub events, in order
    std::vector<std::string> states;  // the heroine's states
};

// The heroine, at `health`, runs the whole regular finish placed a little ahead of her.
Outcome RunRegularFinish(float health, int distanceLevel, float seconds = 12) {
    test::HeroineScene scene;
    // Set before the finish is instantiated and before the heroine spawns, so both find the level
    // already in place.
    game::Saves::LevelUpgradeWells().SetValue(distanceLevel);
    engine::Entity* finish = engine::Instantiate("finish/regular.json");
    EXPECT_TRUE(finish);
    finish->GetTransform().SetPosition({0, 0, 6});
    scene.Spawn();
    // The maximum goes up before the heal, which leaves room for the largest size used here, 36.
    // The payout check multiplies by this same `health`.
    scene.player->GetHealthSystem()->SeetMax(40);
    scene.player->GetHealthSystem()->Heal(health);

    Outcome out;
    out.health = health;
    // The listeners below write into `out` by reference. Declared after `out`, the subscriptions
    // are destroyed before it.
    std::vector<engine::Subscription> subs;
    auto record = [&out](const char* name) { return [&out, name] { out.events.emplace_back(name); }; };
    subs.push_back(game::GameEvents::OnFinishTapStart.Listen(std::function<void()>(record("TapStart"))));
    subs.push_back(game::GameEvents::OnFinishTapStop.Listen(std::function<void()>(record("TapStop"))));
    subs.push_back(game::GameEvents::OnFinishGame.Listen(std::function<void()>(record("FinishGame"))));
    subs.push_back(game::GameEvents::OnGameWin.Listen(std::function<void(int)>([&out](int coins) {
        out.events.emplace_back("Win");
        out.won = true;
        out.coins = coins;
    })));
    // Subscribed before StartRunning, so the first state of the run is recorded too.
    scene.system->OnStateChanged.Subscribe([&out](game::BaseState& s) { out.states.push_back(s.Name()); });
    scene.StartRunning();
    // The loop ends within a quarter second of the win. A run that never wins stops after
    // `seconds` with `won` false and `coins` at -1.
    for (float t = 0; t < seconds && !out.won; t += 0.25f) scene.world.Seconds(0.25f);

    auto* payout = finish->GetComponentInChildren<game::FinishAltertativeLogic>(true);
    out.multiplier = payout->FactoryCoin();
    for (auto* tile : finish->GetComponentsInChildren<game::FinishFactory>(true))
        if (tile->IsActive() && tile->NumberMultiplay() > out.tile) out.tile = tile->NumberMultiplay();
    auto* rival = finish->GetComponentInChildren<game::EnemyFinishObstacle>(true);
    out.rivalZ = rival->LookAtTarget()->GetTransform().Position().z;
    out.launchLength = rival->LaunchLength();
    return out;
}

TEST(RegularFinish, TheRivalFliesOverTheTilesAndThePayoutIsTheFarthestMultiplierTimesHerSize) {
    // Both runs use the same distance level, so size alone accounts for the difference in flight.
    const Outcome small = RunRegularFinish(4, 10);
    const Outcome big = RunRegularFinish(14, 10);
    for (const Outcome* o : {&small, &big}) {
        SCOPED_TRACE(o->health);
        ASSERT_TRUE(o->won);
        // The whole list is compared, so a missing, extra or reordered event fails. FinishGame is
        // expected twice before the win.
        EXPECT_EQ(o->events, (std::vector<std::string>{"TapStart", "TapStop", "FinishGame", "FinishGame", "Win"}));
        // Running, the slowed finish run, then standing to dance once inside the payout.
        EXPECT_EQ(o->states, (std::vector<std::string>{"PhysicsMovement", "MovementFinish", "FinishState"}));
        // Without a reached tile the formula below would use -1 and give 0.8, so the test stops
        // here first.
        ASSERT_GE(o->tile, 0);
        EXPECT_FLOAT_EQ(o->multiplier, 1 + 0.2f * static_cast<float>(o->tile));
        // The product is cut, not rounded: tile 3 gives 1.6, and size 4 would then pay 6 coins
        // from 6.4.
        EXPECT_EQ(o->coins, static_cast<int>(o->multiplier * o->health));
    }
    EXPECT_GT(big.rivalZ, small.rivalZ + 10);
    EXPECT_GT(big.tile, small.tile);
}

TEST(RegularFinish, AtTheFirstDistanceLevelTheBarrierBeforeTheFifthTileStopsHer) {
    // Flying freely she would land far beyond it.
    const Outcome free = RunRegularFinish(20, 10);
    // Same size as the free run; the distance level alone differs, 1 against 10.
    const Outcome stopped = RunRegularFinish(20, 1);
    ASSERT_TRUE(stopped.won);
    EXPECT_GT(free.tile, 6);
    EXPECT_EQ(stopped.tile, 3);
    // Tile 3 gives 1 + 0.6 = 1.6, and 1.6 * 20 pays 32 coins.
    EXPECT_EQ(stopped.coins, static_cast<int>((1 + 0.2f * 3) * 20));
}

TEST(RegularFinish, ABehindBeyondTheLaunchCapFliesNoFartherThanAtTheCap) {
    // No damage-upgrade bonus without authored ranges; the cap is MaxXP + 10 = 20.
    const Outcome below = RunRegularFinish(17, 10);
    // Size 21 is already past the cap of 20, so it and 36 launch alike, while 17 stays under it.
    const Outcome atCap = RunRegularFinish(21, 10);
    const Outcome far = RunRegularFinish(36, 10);
    EXPECT_LT(below.launchLength, atCap.launchLength);
    EXPECT_FLOAT_EQ(far.launchLength, atCap.launchLength);
    EXPECT_EQ(far.tile, atCap.tile);
    EXPECT_GT(far.coins, atCap.coins) << "the payout still counts her whole size";
}

TEST(RivalLaunch, TheLaunchSizeIsHerSizePlusTheUpgradeBonusWithinTheWeightRange) {
    struct Case {
        float health, bonus, size;
    };
    // Health plus bonus is clamped to -2 .. 10 + 10. So 18 + 4 = 22 becomes 20, and -5 + 1 = -4
    // becomes -2.
    for (const Case& c : {Case{5, 0, 5}, Case{5, 2.5f, 7.5f}, Case{18, 4, 20}, Case{37, 0, 20}, Case{-2, 0, -2},
                          Case{-5, 1, -2}})
        EXPECT_FLOAT_EQ(game::EnemyFinishObstacle::LaunchSize(c.health, c.bonus, -2, 10), c.size) << c.health;
    // Levels count from 1, so level 1 reads the first range and level 3 the last. Levels 0 and 4
    // fall outside the list and give 0.
    const std::vector<engine::Vec2> ranges{{0, 1}, {1, 2}, {3, 3}};
    test::GameTestWorld world;
    // The first range spans 0 to 1, so repeated calls are checked against its ends. The {3, 3}
    // range leaves a single possible value and can be compared exactly.
    for (int i = 0; i < 20; ++i) {
        const float first = game::EnemyFinishObstacle::SizeBonus(1, ranges);
        EXPECT_GE(first, 0);
        EXPECT_LE(first, 1);
    }
    EXPECT_FLOAT_EQ(game::EnemyFinishObstacle::SizeBonus(3, ranges), 3);
    EXPECT_FLOAT_EQ(game::EnemyFinishObstacle::SizeBonus(4, ranges), 0) << "beyond the authored levels";
    EXPECT_FLOAT_EQ(game::EnemyFinishObstacle::SizeBonus(0, ranges), 0);
}

}  // namespace
