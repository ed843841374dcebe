// Levels of chosen segments played by the real program, headless: jumps off a kicker and a
// trampoline, a fan's stream, a pit cleared light and fatal heavy, a beam walked and one tipped off,
// a slide's cost, a spinner that knocks a light heroine back and is smashed by a heavy one, belts
// that carry her back while she lets go, a platform that carries her across, and the camera record
// of every state on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "segment_run.h"

namespace {

using app_test::SegmentRun;
using Json = nlohmann::json;

// The finger held, then dragged right from `at` seconds on by `pixels`, in small moves.
std::string HoldThenSteer(double at, int pixels) {
    Json events = Json::array({{{"t", 0.5}, {"type", "down"}, {"x", 270}, {"y", 400}}});
    for (int i = 1; i <= 4; ++i)
        events.push_back({{"t", at + 0.05 * i}, {"type", "move"}, {"x", 270 + pixels * i / 4}, {"y", 400}});
    return events.dump();
}

using Path = std::vector<std::string>;

TEST(CourseRuns, AKickerAndATrampolineThrowHerForwardAndSheLandsRunning) {
    const SegmentRun kicker("ramp_up,eats_c,ramp_down", 16);
    EXPECT_EQ(kicker.states, (Path{"IdleState", "PhysicsMovement", "JumpState", "PhysicsMovement", "MovementFinish"}));
    EXPECT_GT(kicker.Z(), kicker.EndOf("ramp_down"));
    EXPECT_NEAR(kicker.Y(), 0, 0.05);
    EXPECT_TRUE(kicker.Framed("JumpState"));
    EXPECT_TRUE(kicker.Framed("JumpEnd"));

    const SegmentRun trampoline("trampoline", 9);
    EXPECT_EQ(trampoline.states, (Path{"IdleState", "PhysicsMovement", "PhysicsJumpCurve", "PhysicsMovement", "MovementFinish"}));
    EXPECT_GT(trampoline.Z(), trampoline.EndOf("trampoline"));
    EXPECT_TRUE(trampoline.Framed("PhysicsJumpCurve"));
    EXPECT_TRUE(trampoline.Framed("JumpEnd")) << "the camera takes the landing before the last bounce";
    // A burger after the gap and one bounce on the island at the jump's damage.
    EXPECT_FLOAT_EQ(trampoline.Health(), 0);
}

TEST(CourseRuns, AFanPushesHerSidewaysOnlyWhileSheIsInItsStream) {
    const SegmentRun before("fan", 4.5), after("fan", 7), later("fan", 9);  // the finish run from 10 s centres her
    EXPECT_NEAR(before.X(), 0, 1e-3);
    EXPECT_GT(after.X(), 1.2) << "blown toward the right lane";
    EXPECT_NEAR(later.X(), after.X(), 1e-3) << "out of the stream she runs straight";
    // Heavier, she is pushed less far.
    const SegmentRun heavy("eats_a,eats_a,fan", 11);  // past the stream, before the finish run centres her
    EXPECT_GT(heavy.X(), 0.1);
    EXPECT_LT(heavy.X(), after.X() / 2);
}

TEST(CourseRuns, LightSheClearsAPitHeavySheIsStuckInItAndTheLevelIsLost) {
    const SegmentRun light("pit", 9);
    EXPECT_EQ(light.states, (Path{"IdleState", "PhysicsMovement", "HoleJumpState", "PhysicsMovement", "MovementFinish"}));
    EXPECT_GT(light.Z(), light.EndOf("pit"));
    EXPECT_TRUE(light.Framed("HoleJumpState"));

    // At the maximum she steers past the big broccoli that would have slimmed her.
    const SegmentRun heavy("eats_a,eats_a,eats_a,pit", 14, HoldThenSteer(7.5, 60));
    EXPECT_EQ(heavy.states, (Path{"IdleState", "PhysicsMovement", "HoleGetStack", "DeadState"}));
    EXPECT_FLOAT_EQ(heavy.Health(), 10);
    EXPECT_TRUE(heavy.Framed("HoleGetStack"));
    ASSERT_GT(heavy.RaisedAt("OnGameLose"), 0);
    EXPECT_NEAR(heavy.RaisedAt("OnGameLose") - heavy.EnteredAt("DeadState"), 3, 0.05);
    EXPECT_LT(heavy.Z(), heavy.EndOf("pit"));

    // Straight ahead the big broccoli takes her down to a weight that clears it. Analytics counts
    // plain broccoli only; the snapshot names the big one.
    const SegmentRun slimmed("eats_a,eats_a,eats_a,pit", 14);
    EXPECT_TRUE(slimmed.Entered("HoleJumpState"));
    EXPECT_FALSE(slimmed.Entered("DeadState"));
    const Json& inventory = slimmed.out["player"]["inventory"];
    EXPECT_EQ(inventory["broccoli"], 0);
    EXPECT_EQ(inventory["eaten"]["BroccoleBig"], 1);
    EXPECT_EQ(inventory["eaten"]["Burger"], inventory["burgers"]);
}

TEST(CourseRuns, WithoutCounterSteeringSheFallsOffABeamAndIsLost) {
    const SegmentRun run("beam", 12);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement", "BeamMovement", "FallMovementState", "StandUpState",
                                "DeadState"}));
    for (const char* key : {"BeamMovement", "FallMovementState", "DeadFallState", "DeadState"})
        EXPECT_TRUE(run.Framed(key)) << key;
    EXPECT_GT(run.RaisedAt("OnBeamStart"), 0);
    EXPECT_GT(run.RaisedAt("OnBeamStop"), run.RaisedAt("OnBeamStart"));
    EXPECT_NEAR(run.RaisedAt("OnGameLose") - run.EnteredAt("DeadState"), 3, 0.05);
    EXPECT_LT(run.Y(), -5) << "she lies in the depths, not falling on";
}

// The finger of a player who watched her lean and dragged against it every three frames (0.8 px a
// degree, at most 8 px a frame), recorded from the snapshot's "lean" on this level; the steering it
// needs drifts one way, so a fixed zig-zag or a steady drag does not keep her up.
TEST(CourseRuns, CounterSteeringLightSheWalksABeamToItsEndAndRunsOn) {
    const std::string steering = app_test::Read(std::string(SNACK_FIXTURES_DIR) + "/beam_walk/input.json");
    const SegmentRun onBeam("beam", 5.5, steering), run("beam", 12, steering);
    EXPECT_EQ(onBeam.State(), "BeamMovement");
    EXPECT_LT(std::abs(onBeam.out["player"]["lean"].get<double>()), 5) << "held upright halfway along";
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement", "BeamMovement", "PhysicsMovement", "MovementFinish"}));
    EXPECT_EQ(run.cameras, (Path{"PhysicsMovement", "BeamMovement", "PhysicsMovement", "MovementFinish"}));
    EXPECT_EQ(run.Count("OnBeamStart"), 1);
    EXPECT_EQ(run.Count("OnBeamStop"), 1);
    EXPECT_FALSE(run.Raised("OnGameLose"));
    EXPECT_GT(run.Z(), run.EndOf("beam"));
    EXPECT_NEAR(run.Y(), 0, 0.05);
    EXPECT_EQ(run.out["player"]["lean"].get<double>(), 0) << "off the beam she stands straight";
}

TEST(CourseRuns, ASlideCostsHealthAsSheSlidesAndPutsHerBackOnTheRoad) {
    const SegmentRun run("eats_a,slide", 12);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement", "PhysicsJumpCurve", "SlideMovement",
                                "PhysicsJumpCurve", "PhysicsMovement", "MovementFinish"}));
    EXPECT_TRUE(run.Framed("SlideMovement"));
    EXPECT_LT(run.Health(), 4) << "four eaten before the chute";
    EXPECT_GT(run.Z(), run.EndOf("slide"));
}

TEST(CourseRuns, ASpinnerKnocksALightHeroineBackAndIsSmashedByAHeavyOne) {
    // Both arrive when the arm sweeps across the middle lane.
    const SegmentRun light("eats_c,eats_c,spinner", 14);
    EXPECT_EQ(light.states, (Path{"IdleState", "PhysicsMovement", "StandUpState", "PhysicsMovement"}));
    EXPECT_TRUE(light.Framed("StandUpState"));
    EXPECT_GT(light.Z(), light.EndOf("spinner")) << "knocked back, she tries again and gets past";

    const SegmentRun heavy("eats_a,eats_a,spinner", 14);
    EXPECT_EQ(heavy.states, (Path{"IdleState", "PhysicsMovement", "MovementFinish"}));
    EXPECT_FLOAT_EQ(heavy.Health(), 8) << "the smash costs her nothing";
    EXPECT_GT(heavy.Z(), heavy.EndOf("spinner"));
}

// The finger held from the start and lifted at `at` seconds.
std::string HoldThenLetGo(double at) {
    return Json::array({{{"t", 0.5}, {"type", "down"}, {"x", 270}, {"y", 400}},
                        {{"t", at}, {"type", "up"}, {"x", 270}, {"y", 400}}})
        .dump();
}

TEST(CourseRuns, ABeltSlowsAndTiresHerAndCarriesHerBackWhileSheLetsGo) {
    for (const char* belt : {"treadmill", "conveyor"}) {
        SCOPED_TRACE(belt);
        const SegmentRun held(belt, 10);
        EXPECT_EQ(held.states, (Path{"IdleState", "PhysicsMovement"}));
        EXPECT_TRUE(held.Framed("SneakMovement"));
        EXPECT_GT(held.Z(), held.EndOf(belt));
        EXPECT_LT(held.Health(), 0) << "the belt costs more than the food in the middle lane gives";

        // On the belt at 5.5 s she lets go: a second later she is still running, 1.3 x the belt's
        // forward speed of 3 further back; carried off its near end she stands.
        const SegmentRun onBelt(belt, 5.5), carried(belt, 6.5, HoldThenLetGo(5.5)), off(belt, 9, HoldThenLetGo(5.5));
        ASSERT_GT(onBelt.Z(), onBelt.StartOf(belt) + 3);
        EXPECT_EQ(carried.State(), "PhysicsMovement");
        EXPECT_EQ(carried.states, (Path{"IdleState", "PhysicsMovement"}));
        EXPECT_NEAR(onBelt.Z() - carried.Z(), 1.3 * 3, 0.2);
        EXPECT_EQ(off.states, (Path{"IdleState", "PhysicsMovement", "IdleState"}));
        EXPECT_LT(off.Z(), off.StartOf(belt) + 1) << "the belt begins a metre into its segment";
    }
}

TEST(CourseRuns, TheMovingPlatformCarriesHerSidewaysAndSheRunsOnStraight) {
    const SegmentRun before("moving_platform", 5), aboard("moving_platform", 6.6), after("moving_platform", 9),
        beyond("moving_platform,eats_c", 12);
    EXPECT_NEAR(before.X(), 0, 1e-3) << "held straight, she steers nowhere";
    EXPECT_GT(std::abs(aboard.X() - before.X()), 0.5) << "the platform took her along";
    EXPECT_GT(std::abs(after.X()), 0.5);
    EXPECT_NEAR(beyond.X(), after.X(), 1e-3) << "off it she runs straight where it left her";
    EXPECT_GT(beyond.Z(), beyond.EndOf("moving_platform"));
    EXPECT_EQ(beyond.states, (Path{"IdleState", "PhysicsMovement"}));
}

TEST(CourseRuns, RollingBeamsAndAFanOverTheRoadTakeTheirOwnCameraAndLetHerOn) {
    const SegmentRun rolling("beam_rotate", 10);
    EXPECT_EQ(rolling.states, (Path{"IdleState", "PhysicsMovement", "PhysicsJumpCurve", "BeamRotateMovement",
                                    "PhysicsJumpCurve", "PhysicsMovement", "MovementFinish"}));
    EXPECT_TRUE(rolling.Framed("BeamRotateMovement"));
    EXPECT_GT(rolling.Z(), rolling.EndOf("beam_rotate"));

    // Light she is bowled over and lies a moment; middling she bounces; heavy she runs under it.
    const SegmentRun light("fan_down", 10), middling("eats_a,fan_down", 11), heavy("eats_a,eats_a,fan_down", 12);
    EXPECT_TRUE(light.Entered("PhysicsJumpCurve"));
    EXPECT_FLOAT_EQ(light.Health(), 0) << "a burger before the fan, a point lost to the gust";
    EXPECT_TRUE(middling.Entered("PhysicsJumpCurve"));
    EXPECT_FLOAT_EQ(middling.Health(), 5) << "the bounce costs nothing";
    EXPECT_EQ(heavy.states, (Path{"IdleState", "PhysicsMovement"}));
    for (const SegmentRun* c : {&light, &middling, &heavy}) EXPECT_GT(c->Z(), c->EndOf("fan_down"));
}

}  // namespace
