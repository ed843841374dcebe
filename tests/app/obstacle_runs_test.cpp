// Whole levels of chosen segments played by the real program, headless, with the finger held from
// the start: what she breaks, what stops her, the states she goes through, the camera following
// them, and the loss when one of them kills her.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "segment_run.h"

namespace {

using app_test::SegmentRun;
using Path = std::vector<std::string>;

TEST(ObstacleRuns, HeavyEnoughSheBreaksGlassAndIronAndRunsOn) {
    // Straight ahead she eats 4 + 3 before the pane and is at the maximum before the grille.
    const SegmentRun run("eats_a,glass_a,eats_a,iron_wall", 12);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(run.Z(), run.EndOf("iron_wall"));
    EXPECT_FALSE(run.Raised("OnGameLose"));
    EXPECT_GE(run.out["player"]["weight"].get<int>(), 6);
}

TEST(ObstacleRuns, TooLightGlassKillsHerAndTheLevelIsLostThreeSecondsLater) {
    const SegmentRun run("glass_a", 10);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement", "StandUpState", "DeadState"}));
    for (const char* key : {"StandUpState", "DeadFallState", "DeadState"}) EXPECT_TRUE(run.Framed(key)) << key;
    ASSERT_GT(run.RaisedAt("OnGameLose"), 0);
    EXPECT_NEAR(run.RaisedAt("OnGameLose") - run.EnteredAt("DeadState"), 3.0, 0.05);
    EXPECT_EQ(run.Count("OnGameLose"), 1);
    EXPECT_EQ(run.out["panels"]["current"], "LosePanel");
    EXPECT_LT(run.Z(), run.EndOf("glass_a")) << "she never got past the pane";
}

TEST(ObstacleRuns, TooLightIronKnocksHerDownSheStandsUpAndRunsOn) {
    const SegmentRun run("iron_wall,eats_a", 12);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement", "StandUpState", "PhysicsMovement"}));
    const Path keys{"PhysicsMovement", "StandUpState", "PhysicsMovement"};
    EXPECT_EQ(run.cameras, keys) << "the camera follows the knock-down and back";
    EXPECT_GT(run.Z(), run.EndOf("eats_a"));
    EXPECT_FALSE(run.Raised("OnGameLose"));
}

TEST(ObstacleRuns, ABrickWallIsPunchedThroughAndAFullHeroineFallsThroughFloorGlass) {
    const SegmentRun brick("brick_wall", 8);
    // Past the wall she runs on to the finish run.
    EXPECT_EQ(brick.states, (Path{"IdleState", "PhysicsMovement", "WallPunchState", "PhysicsMovement", "MovementFinish"}));
    EXPECT_TRUE(brick.Framed("WallPunchState"));
    EXPECT_GT(brick.Z(), brick.EndOf("brick_wall"));

    // At the maximum she steers right past the broccoli onto the glass, which gives way.
    const SegmentRun glass("eats_a,eats_a,eats_a,floor_glass", 16,
                           R"([{"t": 0.5, "type": "down", "x": 270, "y": 400},
                               {"t": 8.0, "type": "move", "x": 283, "y": 400},
                               {"t": 8.1, "type": "move", "x": 296, "y": 400}])");
    // The fall ends in the deadly zone below; thrown back out of it she may drop into the one below
    // the road before it, and is knocked down there once more.
    const Path fell{"IdleState", "PhysicsMovement", "FallMovementState", "StandUpState"};
    ASSERT_GE(glass.states.size(), fell.size() + 1);
    EXPECT_EQ(Path(glass.states.begin(), glass.states.begin() + 4), fell);
    EXPECT_EQ(glass.states.back(), "DeadState");
    for (std::size_t i = 4; i + 1 < glass.states.size(); ++i) EXPECT_EQ(glass.states[i], "StandUpState");
    EXPECT_TRUE(glass.Framed("FallMovementState"));
    EXPECT_NEAR(glass.RaisedAt("OnGameLose") - glass.EnteredAt("DeadState"), 3.0, 0.05);

    // Straight ahead she eats the broccoli and the cracked glass holds her.
    const SegmentRun held("eats_a,eats_a,eats_a,floor_glass", 14);
    EXPECT_EQ(held.states, (Path{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(held.Z(), held.EndOf("floor_glass"));
}

TEST(ObstacleRuns, TheWallAlongTheRoadLetsAStraightRunPassInTheWideLane) {
    const SegmentRun run("vertical_wall,vertical_wall", 11);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(run.Z(), run.EndOf("vertical_wall"));
    EXPECT_NEAR(run.X(), 0, 1e-3);

    // Steered to the right edge first, she takes the narrow lane beyond the wall and keeps it.
    const SegmentRun right("vertical_wall,vertical_wall", 11,
                           R"([{"t": 0.5, "type": "down", "x": 270, "y": 400},
                               {"t": 1.0, "type": "move", "x": 290, "y": 400},
                               {"t": 1.1, "type": "move", "x": 330, "y": 400}])");
    EXPECT_EQ(right.states, (Path{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(right.Z(), right.EndOf("vertical_wall"));
}

}  // namespace
