// Whole levels of chosen segments played by the real program, headless, with the finger held from
// the start: what she breaks, what stops her, the states she goes through, the camera following
// them, and the loss when one of them kills her.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/test_world.h"

namespace {

using Json = nlohmann::json;

struct Played {
    Json state;
    std::vector<std::string> states, keys, events;

    double EnteredAt(const std::string& name) const {
        for (auto& h : state["player"]["history"])
            if (h["state"] == name) return h["time"].get<double>();
        return -1;
    }
    double RaisedAt(const std::string& name) const {
        for (auto& e : state["hub"])
            if (e["event"] == name) return e["time"].get<double>();
        return -1;
    }
    double Z() const { return state["player"]["position"][2].get<double>(); }
    // Where the last laid segment `name` ends along the track.
    double End(const std::string& name) const {
        double end = -1;
        for (auto& s : state["level"]["segments"])
            if (s["name"] == name) end = s["to"].get<double>();
        EXPECT_GE(end, 0) << "no segment " << name;
        return end;
    }
    bool Has(const std::vector<std::string>& list, const std::string& what) const {
        return std::find(list.begin(), list.end(), what) != list.end();
    }
};

// The finger goes down on the start screen after half a second and stays down.
Played Play(const std::string& segments, double seconds, const std::string& input = "") {
    const std::string dir = test::MakeTempDir("runs");
    test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})");
    test::WriteFile(dir, "input.json",
                    input.empty() ? R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}])" : input);
    const auto r = app_test::Exec("--headless --seed 2 --seconds " + std::to_string(seconds) + " --segments " +
                                  segments + " --data-dir " + dir + " --input " + dir + "/input.json --state-out " +
                                  dir + "/s.json");
    Played run;
    EXPECT_EQ(r.code, 0) << r.output;
    if (r.code != 0) return run;
    run.state = Json::parse(app_test::Read(dir + "/s.json"));
    for (auto& h : run.state["player"]["history"]) run.states.push_back(h["state"]);
    for (auto& h : run.state["camera"]["history"]) run.keys.push_back(h["key"]);
    for (auto& e : run.state["hub"]) run.events.push_back(e["event"]);
    return run;
}

TEST(ObstacleRuns, HeavyEnoughSheBreaksGlassAndIronAndRunsOn) {
    // Straight ahead she eats 4 + 3 before the pane and is at the maximum before the grille.
    const Played run = Play("eats_a,glass_a,eats_a,iron_wall", 12);
    EXPECT_EQ(run.states, (std::vector<std::string>{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(run.Z(), run.End("iron_wall"));
    EXPECT_FALSE(run.Has(run.events, "OnGameLose"));
    EXPECT_GE(run.state["player"]["weight"].get<int>(), 6);
}

TEST(ObstacleRuns, TooLightGlassKillsHerAndTheLevelIsLostThreeSecondsLater) {
    const Played run = Play("glass_a", 10);
    EXPECT_EQ(run.states, (std::vector<std::string>{"IdleState", "PhysicsMovement", "StandUpState", "DeadState"}));
    for (const char* key : {"StandUpState", "DeadFallState", "DeadState"}) EXPECT_TRUE(run.Has(run.keys, key)) << key;
    ASSERT_GT(run.RaisedAt("OnGameLose"), 0);
    EXPECT_NEAR(run.RaisedAt("OnGameLose") - run.EnteredAt("DeadState"), 3.0, 0.05);
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "OnGameLose"), 1);
    EXPECT_EQ(run.state["panels"]["current"], "LosePanel");
    EXPECT_LT(run.Z(), run.End("glass_a")) << "she never got past the pane";
}

TEST(ObstacleRuns, TooLightIronKnocksHerDownSheStandsUpAndRunsOn) {
    const Played run = Play("iron_wall,eats_a", 12);
    EXPECT_EQ(run.states, (std::vector<std::string>{"IdleState", "PhysicsMovement", "StandUpState", "PhysicsMovement"}));
    const std::vector<std::string> keys{"PhysicsMovement", "StandUpState", "PhysicsMovement"};
    EXPECT_EQ(run.keys, keys) << "the camera follows the knock-down and back";
    EXPECT_GT(run.Z(), run.End("eats_a"));
    EXPECT_FALSE(run.Has(run.events, "OnGameLose"));
}

TEST(ObstacleRuns, ABrickWallIsPunchedThroughAndAFullHeroineFallsThroughFloorGlass) {
    const Played brick = Play("brick_wall", 8);
    // Past the wall she runs on to the finish run.
    EXPECT_EQ(brick.states, (std::vector<std::string>{"IdleState", "PhysicsMovement", "WallPunchState", "PhysicsMovement",
                                                      "MovementFinish"}));
    EXPECT_TRUE(brick.Has(brick.keys, "WallPunchState"));
    EXPECT_GT(brick.Z(), brick.End("brick_wall"));

    // At the maximum she steers right past the broccoli onto the glass, which gives way.
    const Played glass = Play("eats_a,eats_a,eats_a,floor_glass", 16,
                           R"([{"t": 0.5, "type": "down", "x": 270, "y": 400},
                               {"t": 8.0, "type": "move", "x": 283, "y": 400},
                               {"t": 8.1, "type": "move", "x": 296, "y": 400}])");
    // The fall ends in the deadly zone below; thrown back out of it she may drop into the one below
    // the road before it, and is knocked down there once more.
    const std::vector<std::string> fell{"IdleState", "PhysicsMovement", "FallMovementState", "StandUpState"};
    ASSERT_GE(glass.states.size(), fell.size() + 1);
    EXPECT_EQ(std::vector<std::string>(glass.states.begin(), glass.states.begin() + 4), fell);
    EXPECT_EQ(glass.states.back(), "DeadState");
    for (std::size_t i = 4; i + 1 < glass.states.size(); ++i) EXPECT_EQ(glass.states[i], "StandUpState");
    EXPECT_TRUE(glass.Has(glass.keys, "FallMovementState"));
    EXPECT_NEAR(glass.RaisedAt("OnGameLose") - glass.EnteredAt("DeadState"), 3.0, 0.05);

    // Straight ahead she eats the broccoli and the cracked glass holds her.
    const Played held = Play("eats_a,eats_a,eats_a,floor_glass", 14);
    EXPECT_EQ(held.states, (std::vector<std::string>{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(held.Z(), held.End("floor_glass"));
}

TEST(ObstacleRuns, TheWallAlongTheRoadLetsAStraightRunPassInTheWideLane) {
    const Played run = Play("vertical_wall,vertical_wall", 11);
    EXPECT_EQ(run.states, (std::vector<std::string>{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(run.Z(), run.End("vertical_wall"));
    EXPECT_NEAR(run.state["player"]["position"][0].get<double>(), 0, 1e-3);

    // Steered to the right edge first, she takes the narrow lane beyond the wall and keeps it.
    const Played right = Play("vertical_wall,vertical_wall", 11,
                              R"([{"t": 0.5, "type": "down", "x": 270, "y": 400},
                                  {"t": 1.0, "type": "move", "x": 290, "y": 400},
                                  {"t": 1.1, "type": "move", "x": 330, "y": 400}])");
    EXPECT_EQ(right.states, (std::vector<std::string>{"IdleState", "PhysicsMovement"}));
    EXPECT_GT(right.Z(), right.End("vertical_wall"));
}

}  // namespace
