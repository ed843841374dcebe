/*
 * Drives the heroine's state machine through a test scene and checks which state ends up current,
 * what it announces and what the running state keeps. A test puts the machine in a state by type
 * or by id, or raises one of the player's events, then reads the current state and the recorded
 * names. The running state is also called directly for its style, crawl speeds and side limits.
 * The last test destroys the machine's entity and checks that the player's events have let go of
 * it. Each test gets its own scene, but steps inside a test build on one another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../player/heroine_test_scene.h"
#include "engine/core/log.h"
#include "game/player/player_animations.h"
#include "game/states/fall_states.h"
#include "game/states/finish_states.h"
#include "game/states/idle_state.h"
#include "game/states/jump_states.h"
#include "game/states/physics_movement.h"
#include "game/states/hit_states.h"

namespace {

using game::PlayerStates;

class StateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.Spawn();
        // Subscribed after Spawn, so `changes` holds only the switches made from here on, in order
        // and with repeats.
        scene.system->OnStateChanged.Subscribe([this](game::BaseState& s) { changes.push_back(s.Name()); });
    }
    game::BaseState* Current() const { return scene.system->GetCurrentState(); }
    // Gives the machine's own instance, so a test can compare its address or call it directly. A
    // base type finds the first registered state that derives from it, which need not be the one a
    // test means.
    template <class T>
    T& State() {
        T* t = scene.system->FindState<T>();
        EXPECT_TRUE(t);
        return *t;
    }
    test::HeroineScene scene;
    std::vector<std::string> changes;
};

// Setup runs a second time with a listener already attached; entering the first state must not
// raise OnStateChanged.
TEST_F(StateMachineTest, SetupRegistersEveryStateInOrderAndStartsIdleSilently) {
    int raised = 0;
    scene.system->OnStateChanged.Subscribe([&](game::BaseState&) { ++raised; });
    scene.system->Setup(scene.player);
    ASSERT_EQ(scene.system->AllStates().size(), 18u);
    // Ids start at 1 and the list at 0: index 0 holds id 1 and index 17 holds id 18.
    // TransitionsForceTheirStates relies on this when it turns an id into an index.
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(static_cast<int>(scene.system->AllStates()[i]->Id()), static_cast<int>(i) + 1);
    EXPECT_EQ(Current()->Name(), "IdleState");
    EXPECT_EQ(raised, 0);
}

TEST_F(StateMachineTest, LookupByTypeTakesTheFirstRegisteredMatch) {
    // UsualJumpState, HoleJumpState and HoleGetStack derive from JumpState, which comes first.
    EXPECT_EQ(&State<game::JumpState>(), scene.system->AllStates()[4].get());
    EXPECT_EQ(&State<game::HoleGetStack>(), scene.system->AllStates()[7].get());
}

TEST_F(StateMachineTest, SwitchingByTypeStopsAnnouncesAndStarts) {
    std::vector<std::string> lines;
    // The listener writes into the local `lines`, so it has to be removed by its token before the
    // test returns, or later log output would reach a dead vector.
    const int token = engine::Log::AddListener([&](engine::LogLevel, std::string_view s) { lines.emplace_back(s); });
    scene.system->SwitchState<game::FallMovementState>();
    scene.system->SwitchState<game::FallMovementState>();  // the current one: restarted
    engine::Log::RemoveListener(token);
    EXPECT_EQ(changes, (std::vector<std::string>{"FallMovementState", "FallMovementState"}));
    // Counts whole log lines equal to "Fall". Two switches must give two lines, so switching to
    // the current state runs its start again rather than being skipped.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Fall"), 2);
    EXPECT_EQ(Current(), &State<game::FallMovementState>());
}

TEST_F(StateMachineTest, TransitionsForceTheirStates) {
    game::PlayerHandler& p = *scene.player;
    game::ObstaclePosition way;
    // Shared by reference between the cases. A jump case writes its obstacle type just before
    // raising; the beam case runs first and so sends the default one.
    struct Case {
        const char* name;
        PlayerStates from;
        std::function<void()> raise;
        const char* expected;
    };
    // `type` is captured by value because it is this lambda's parameter and is gone when the
    // returned function runs. `p` and `way` are captured by reference and live until the test
    // ends.
    auto jump = [&](game::TypeObstaclePositiv type) {
        return [&p, &way, type] {
            way.TypeObstacle = type;
            p.OnJumpPosition.Raise(way);
        };
    };
    const Case cases[] = {
        {"beam", PlayerStates::PhysicsMovement, [&] { p.OnMovePosition.Raise(way); }, "BeamMovement"},
        {"curve jump while running", PlayerStates::PhysicsMovement, jump(game::TypeObstaclePositiv::Jump),
         "PhysicsJumpCurve"},
        {"curve jump ignored while standing up", PlayerStates::StandUpState, jump(game::TypeObstaclePositiv::JumpFan),
         "StandUpState"},
        {"finish jump ignored by the ordinary jump", PlayerStates::PhysicsMovement,
         jump(game::TypeObstaclePositiv::JumpFinish), "PhysicsJumpCurveFinish"},
        {"finish jump from the finish run", PlayerStates::MovementFinish, jump(game::TypeObstaclePositiv::JumpFinish),
         "PhysicsJumpCurveFinish"},
        {"ordinary jump on the finish run", PlayerStates::MovementFinish, jump(game::TypeObstaclePositiv::JumpSlide),
         "PhysicsJumpCurve"},
        {"knock-down on a beam", PlayerStates::BeamMovement, [&] { p.OnPunch.Raise({}); }, "StandUpState"},
        {"bump", PlayerStates::IdleState, [&] { p.OnPunchAss.Raise({}); }, "FightEnemyState"},
        {"wall", PlayerStates::PhysicsMovement, [&] { p.OnPunchWall.Raise({}); }, "WallPunchState"},
    };
    for (const Case& c : cases) {
        // The cases share one machine, so each begins by forcing its own starting state, whatever
        // the previous case left behind. The id minus 1 is the index in AllStates.
        scene.system->SwitchStateTo(*scene.system->AllStates()[static_cast<std::size_t>(c.from) - 1], nullptr);
        c.raise();
        EXPECT_EQ(Current()->Name(), c.expected) << c.name;
    }
}

TEST_F(StateMachineTest, AFinishJumpReachesOnlyTheFinishJumpState) {
    scene.system->SwitchState<game::MovementFinish>();
    // Drops the entry for the switch to MovementFinish. The single name expected below then shows
    // that the ordinary jump was not entered on the way, which comparing only the final state
    // would miss.
    changes.clear();
    game::ObstaclePosition way;
    way.TypeObstacle = game::TypeObstaclePositiv::JumpFinish;
    scene.player->OnJumpPosition.Raise(way);
    EXPECT_EQ(changes, std::vector<std::string>{"PhysicsJumpCurveFinish"});
}

TEST_F(StateMachineTest, RunningStyleFirstGrowthVariant) {
    auto& run = State<game::PhysicsMovement>();
    struct Step {
        int size, runId;
    };
    // 0 and 4 leave the style as it is.
    const Step steps[] = {{4, 0}, {5, 2}, {4, 2}, {0, 2}, {2, 1}, {3, 1}, {1, 1}, {-1, 0}, {0, 0}, {40, 2}};
    for (Step s : steps) {
        run.ChangeRunId(s.size);
        EXPECT_EQ(run.RunId(), s.runId) << "size " << s.size;
        // The animator's parameter must move together with the state's own value, also on the
        // steps that change nothing.
        EXPECT_EQ(scene.player->ToPlayerAnimations()->GetIntParametrs(game::AnimationParametrs::Run_id), s.runId);
    }
    // A copy is changed, so the settings object that the machine was using stays as it was.
    auto settings = std::make_shared<game::PlayerSettings>(*scene.system->GetPlayerSettings());
    settings->SetIsRunNew(true);
    scene.system->SetPlayerSettings(settings);
    scene.system->Setup(scene.player);
    // Fetched again after Setup instead of reusing `run`. With the new setting, size 2 gives style
    // 3, where it gave 1 above.
    auto& fresh = State<game::PhysicsMovement>();
    fresh.ChangeRunId(2);
    EXPECT_EQ(fresh.RunId(), 3);
}

TEST_F(StateMachineTest, RunningStyleSecondGrowthVariant) {
    auto& run = State<game::PhysicsMovement>();
    struct Step {
        float weight;
        int runId;
    };
    // Weight 0 keeps the style: it stays 0 at the start and 1 after the weight of 10. Weights
    // above 0 and below 20 give 1, from 20 to below 90 give 4, from 90 give 5, and negative ones
    // give 0. The pair 89.9 and 90 pins the upper edge.
    const Step steps[] = {{0, 0}, {10, 1}, {0, 1}, {20, 4}, {89.9f, 4}, {90, 5}, {400, 5}, {-1, 0}, {0.5f, 1}};
    for (Step s : steps) {
        run.ChangeRunIdNew(s.weight);
        EXPECT_EQ(run.RunId(), s.runId) << "weight " << s.weight;
    }
}

TEST_F(StateMachineTest, OverlappingCrawlZonesEndWithTheLast) {
    auto& run = State<game::PhysicsMovement>();
    // The 2 and the 1 are the zone's forward and side speeds, as the checks below show.
    game::SneakEventArgs zone{2, 1, {}};
    zone.InfSneak.AnimationState = game::AnimationState::Sneak;
    scene.player->OnSneakPlayer.Raise(zone);
    scene.player->OnSneakPlayer.Raise(zone);
    EXPECT_FLOAT_EQ(run.SneakCount(), 2);
    // One of two zones is left, so the count falls from 2 to 1 and the crawl speeds stay. Only the
    // next leave, reaching 0, brings back the speeds from the settings.
    scene.player->OnNotSneakPlayer.Raise();
    EXPECT_TRUE(run.IsSneak());
    EXPECT_FLOAT_EQ(run.SpeedForward(), 2);
    EXPECT_FLOAT_EQ(run.SpeedSide(), 1);
    scene.player->OnNotSneakPlayer.Raise();
    EXPECT_FALSE(run.IsSneak());
    const auto& s = *scene.system->GetPlayerSettings();
    EXPECT_FLOAT_EQ(run.SpeedForward(), s.SpeedForward());
    EXPECT_FLOAT_EQ(run.SpeedSide(), s.SpeedSide());
}

// Stopping clears the zone count; leaving that zone afterwards must not leave a debt that keeps the
// next zone's crawl speeds after she has left it.
TEST_F(StateMachineTest, LeavingAZoneClearedByAStopKeepsTheCountBalanced) {
    auto& run = State<game::PhysicsMovement>();
    game::SneakEventArgs zone{2, 1, {}};
    zone.InfSneak.AnimationState = game::AnimationState::Sneak;
    scene.player->OnSneakPlayer.Raise(zone);
    run.Stop();
    run.Start(nullptr);
    scene.player->OnNotSneakPlayer.Raise();  // leaves the first zone
    // The stop had already brought the count to 0, so this leave must not take it to -1.
    EXPECT_FLOAT_EQ(run.SneakCount(), 0);
    scene.player->OnSneakPlayer.Raise(zone);
    scene.player->OnNotSneakPlayer.Raise();
    EXPECT_FALSE(run.IsSneak());
    const auto& s = *scene.system->GetPlayerSettings();
    EXPECT_FLOAT_EQ(run.SpeedForward(), s.SpeedForward());
    EXPECT_FLOAT_EQ(run.SpeedSide(), s.SpeedSide());
}

TEST_F(StateMachineTest, SideLimitsFollowTheClampEventInAnyState) {
    auto& run = State<game::PhysicsMovement>();
    scene.player->OnClampVerticalWell.Raise(true, {-0.5f, 1.0f});
    EXPECT_EQ(run.Clamp(), (engine::Vec2{-0.5f, 1.0f}));
    // The limits sent with false are ignored: the empty pair does not become the clamp, and the
    // default of 1.8 to either side returns.
    scene.player->OnClampVerticalWell.Raise(false, {});
    EXPECT_EQ(run.Clamp(), (engine::Vec2{-1.8f, 1.8f}));
}

}  // namespace

TEST_F(StateMachineTest, TheMachineGoingReleasesEveryListenerOfItsStatesAndTransitions) {
    game::PlayerHandler& p = *scene.player;
    scene.StartRunning();  // the running state listens to death, jumps and the finish while current
    ASSERT_EQ(Current(), &State<game::PhysicsMovement>());
    // Checked while the machine is alive, so that the absence of listeners on these events
    // afterwards means they were released, not that they were never added.
    EXPECT_TRUE(p.OnDeadPlayer.HasListeners());
    EXPECT_TRUE(p.OnPunch.HasListeners());
    EXPECT_TRUE(game::GameEvents::OnGameStart.HasListeners());

    // The events belong to the player, which is still used after the machine's entity is gone, so
    // the player has to outlive it.
    scene.world->Destroy(&scene.system->GetEntity());
    scene.world.Frames(1);
    for (auto* event : {&p.OnPunch, &p.OnPunchAss}) EXPECT_FALSE(event->HasListeners());
    EXPECT_FALSE(p.OnMovePosition.HasListeners());
    EXPECT_FALSE(p.OnJumpPosition.HasListeners());
    EXPECT_FALSE(p.OnPunchWall.HasListeners());
    EXPECT_FALSE(p.OnDeadPlayer.HasListeners());
    EXPECT_FALSE(p.OnSneakPlayer.HasListeners());
    EXPECT_FALSE(p.OnClampVerticalWell.HasListeners());
    p.OnPunch.Raise({});  // nothing of the machine is left to call
}
