// Levels of chosen segments played by the real program, headless: jumps off a kicker and a
// trampoline, a fan's stream, a pit cleared light and fatal heavy, a beam tipped off, a slide's
// cost, a spinner that knocks a light heroine back and is smashed by a heavy one, and the camera
// record of every state on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/test_world.h"

namespace {

using Json = nlohmann::json;

constexpr const char* kHold = R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}])";

// One run: the --state-out snapshot, with the states entered and the camera keys taken in order.
struct Course {
    Json out;
    std::vector<std::string> states, cameras;

    Course(const std::string& segments, double seconds, const std::string& input = kHold) {
        const std::string dir = test::MakeTempDir("course");
        test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})");
        test::WriteFile(dir, "input.json", input);
        const auto r = app_test::Exec("--headless --seed 2 --seconds " + std::to_string(seconds) + " --segments " +
                                      segments + " --data-dir " + dir + " --input " + dir + "/input.json --state-out " +
                                      dir + "/out.json");
        EXPECT_EQ(r.code, 0) << r.output;
        if (r.code != 0) return;
        out = Json::parse(app_test::Read(dir + "/out.json"));
        for (const Json& h : out["player"]["history"]) states.push_back(h["state"]);
        for (const Json& h : out["camera"]["history"]) cameras.push_back(h["key"]);
    }
    double X() const { return out["player"]["position"][0].get<double>(); }
    double Z() const { return out["player"]["position"][2].get<double>(); }
    float Health() const { return out["player"]["health"].get<float>(); }
    std::string State() const { return out["player"]["state"]; }
    bool Entered(const std::string& state) const { return std::count(states.begin(), states.end(), state) > 0; }
    bool Framed(const std::string& key) const { return std::count(cameras.begin(), cameras.end(), key) > 0; }
    // The first time of the state's entry, or of the hub event's raise; -1 when never.
    double When(const std::string& name) const {
        for (const Json& h : out["player"]["history"])
            if (h["state"] == name) return h["time"].get<double>();
        for (const Json& e : out["hub"])
            if (e["event"] == name) return e["time"].get<double>();
        return -1;
    }
    // Where along the track the last laid segment of this file ends.
    double EndOf(const std::string& segment) const {
        double end = -1;
        for (const Json& s : out["level"]["segments"])
            if (s["name"] == segment) end = s["to"].get<double>();
        return end;
    }
};

// The finger held, then dragged right from `at` seconds on by `pixels`, in small moves.
std::string HoldThenSteer(double at, int pixels) {
    Json events = Json::array({{{"t", 0.5}, {"type", "down"}, {"x", 270}, {"y", 400}}});
    for (int i = 1; i <= 4; ++i)
        events.push_back({{"t", at + 0.05 * i}, {"type", "move"}, {"x", 270 + pixels * i / 4}, {"y", 400}});
    return events.dump();
}

using Path = std::vector<std::string>;

TEST(CourseRuns, AKickerAndATrampolineThrowHerForwardAndSheLandsRunning) {
    const Course kicker("ramp_up,eats_c,ramp_down", 16);
    EXPECT_EQ(kicker.states, (Path{"IdleState", "PhysicsMovement", "JumpState", "PhysicsMovement", "MovementFinish"}));
    EXPECT_GT(kicker.Z(), kicker.EndOf("ramp_down"));
    EXPECT_NEAR(kicker.out["player"]["position"][1].get<double>(), 0, 0.05);
    EXPECT_TRUE(kicker.Framed("JumpState"));
    EXPECT_TRUE(kicker.Framed("JumpEnd"));

    const Course trampoline("trampoline", 9);
    EXPECT_EQ(trampoline.states, (Path{"IdleState", "PhysicsMovement", "PhysicsJumpCurve", "PhysicsMovement", "MovementFinish"}));
    EXPECT_GT(trampoline.Z(), trampoline.EndOf("trampoline"));
    EXPECT_TRUE(trampoline.Framed("PhysicsJumpCurve"));
    EXPECT_TRUE(trampoline.Framed("JumpEnd")) << "the camera takes the landing before the last bounce";
    // A burger after the gap and one bounce on the island at the jump's damage.
    EXPECT_FLOAT_EQ(trampoline.Health(), 0);
}

TEST(CourseRuns, AFanPushesHerSidewaysOnlyWhileSheIsInItsStream) {
    const Course before("fan", 4.5), after("fan", 7), later("fan", 9);  // the finish run from 10 s centres her
    EXPECT_NEAR(before.X(), 0, 1e-3);
    EXPECT_GT(after.X(), 1.2) << "blown toward the right lane";
    EXPECT_NEAR(later.X(), after.X(), 1e-3) << "out of the stream she runs straight";
    // Heavier, she is pushed less far.
    const Course heavy("eats_a,eats_a,fan", 11);  // past the stream, before the finish run centres her
    EXPECT_GT(heavy.X(), 0.1);
    EXPECT_LT(heavy.X(), after.X() / 2);
}

TEST(CourseRuns, LightSheClearsAPitHeavySheIsStuckInItAndTheLevelIsLost) {
    const Course light("pit", 9);
    EXPECT_EQ(light.states, (Path{"IdleState", "PhysicsMovement", "HoleJumpState", "PhysicsMovement", "MovementFinish"}));
    EXPECT_GT(light.Z(), light.EndOf("pit"));
    EXPECT_TRUE(light.Framed("HoleJumpState"));

    // At the maximum she steers past the big broccoli that would have slimmed her.
    const Course heavy("eats_a,eats_a,eats_a,pit", 14, HoldThenSteer(7.5, 60));
    EXPECT_EQ(heavy.states, (Path{"IdleState", "PhysicsMovement", "HoleGetStack", "DeadState"}));
    EXPECT_FLOAT_EQ(heavy.Health(), 10);
    EXPECT_TRUE(heavy.Framed("HoleGetStack"));
    ASSERT_GT(heavy.When("OnGameLose"), 0);
    EXPECT_NEAR(heavy.When("OnGameLose") - heavy.When("DeadState"), 3, 0.05);
    EXPECT_LT(heavy.Z(), heavy.EndOf("pit"));

    // Straight ahead the broccoli takes her down to a weight that clears it.
    const Course slimmed("eats_a,eats_a,eats_a,pit", 14);
    EXPECT_TRUE(slimmed.Entered("HoleJumpState"));
    EXPECT_FALSE(slimmed.Entered("DeadState"));
}

TEST(CourseRuns, WithoutCounterSteeringSheFallsOffABeamAndIsLost) {
    const Course run("beam", 12);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement", "BeamMovement", "FallMovementState", "StandUpState",
                                "DeadState"}));
    for (const char* key : {"BeamMovement", "FallMovementState", "DeadFallState", "DeadState"})
        EXPECT_TRUE(run.Framed(key)) << key;
    EXPECT_GT(run.When("OnBeamStart"), 0);
    EXPECT_GT(run.When("OnBeamStop"), run.When("OnBeamStart"));
    EXPECT_NEAR(run.When("OnGameLose") - run.When("DeadState"), 3, 0.05);
    EXPECT_LT(run.out["player"]["position"][1].get<double>(), -5) << "she lies in the depths, not falling on";
}

TEST(CourseRuns, ASlideCostsHealthAsSheSlidesAndPutsHerBackOnTheRoad) {
    const Course run("eats_a,slide", 12);
    EXPECT_EQ(run.states, (Path{"IdleState", "PhysicsMovement", "PhysicsJumpCurve", "SlideMovement",
                                "PhysicsJumpCurve", "PhysicsMovement", "MovementFinish"}));
    EXPECT_TRUE(run.Framed("SlideMovement"));
    EXPECT_LT(run.Health(), 4) << "four eaten before the chute";
    EXPECT_GT(run.Z(), run.EndOf("slide"));
}

TEST(CourseRuns, ASpinnerKnocksALightHeroineBackAndIsSmashedByAHeavyOne) {
    // Both arrive when the arm sweeps across the middle lane.
    const Course light("eats_c,eats_c,spinner", 14);
    EXPECT_EQ(light.states, (Path{"IdleState", "PhysicsMovement", "StandUpState", "PhysicsMovement"}));
    EXPECT_TRUE(light.Framed("StandUpState"));
    EXPECT_GT(light.Z(), light.EndOf("spinner")) << "knocked back, she tries again and gets past";

    const Course heavy("eats_a,eats_a,spinner", 14);
    EXPECT_EQ(heavy.states, (Path{"IdleState", "PhysicsMovement", "MovementFinish"}));
    EXPECT_FLOAT_EQ(heavy.Health(), 8) << "the smash costs her nothing";
    EXPECT_GT(heavy.Z(), heavy.EndOf("spinner"));
}

TEST(CourseRuns, RollingBeamsAndAFanOverTheRoadTakeTheirOwnCameraAndLetHerOn) {
    const Course rolling("beam_rotate", 10);
    EXPECT_EQ(rolling.states, (Path{"IdleState", "PhysicsMovement", "PhysicsJumpCurve", "BeamRotateMovement",
                                    "PhysicsJumpCurve", "PhysicsMovement", "MovementFinish"}));
    EXPECT_TRUE(rolling.Framed("BeamRotateMovement"));
    EXPECT_GT(rolling.Z(), rolling.EndOf("beam_rotate"));

    // Light she is bowled over and lies a moment; middling she bounces; heavy she runs under it.
    const Course light("fan_down", 10), middling("eats_a,fan_down", 11), heavy("eats_a,eats_a,fan_down", 12);
    EXPECT_TRUE(light.Entered("PhysicsJumpCurve"));
    EXPECT_FLOAT_EQ(light.Health(), 0) << "a burger before the fan, a point lost to the gust";
    EXPECT_TRUE(middling.Entered("PhysicsJumpCurve"));
    EXPECT_FLOAT_EQ(middling.Health(), 5) << "the bounce costs nothing";
    EXPECT_EQ(heavy.states, (Path{"IdleState", "PhysicsMovement"}));
    for (const Course* c : {&light, &middling, &heavy}) EXPECT_GT(c->Z(), c->EndOf("fan_down"));
}

}  // namespace
