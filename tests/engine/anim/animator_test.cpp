/*
 * Drives an Animator frame by frame in a test world and checks which state it is in, which events
 * it raises and which warnings it logs. Most cases share a fixture that parses a small controller
 * from JSON, puts it on an entity next to a component that records events, and collects warnings
 * through a log listener. A test sets parameters or plays a state, advances some frames of 1/60 s,
 * then reads the result, so the frame counts are chosen around clip lengths and event times.
 * Further tests cover rejected controllers, the game's own controllers, and the content check for
 * events without a handler.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/handlers.h"
#include "engine/content/json.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Each parsed controller gets its own asset path, so its warnings are its own.
std::shared_ptr<AnimatorController> Parse(const std::string& text, std::string* error = nullptr) {
    static int serial = 0;
    auto c = std::make_shared<AnimatorController>();
    RecordAccess::SetPath(*c, "test-" + std::to_string(++serial) + ".json");
    ReadContext ctx("test.json");
    Json j = Json::parse(text);
    Fields f(ctx, j);
    c->Reflect(f);
    // Reflect reports problems into the context instead of returning them, so the context has to
    // be asked afterwards. A controller with errors is dropped and the caller gets null plus the
    // collected text.
    if (ctx.Failed()) {
        if (error) *error = ctx.ErrorText();
        return nullptr;
    }
    return c;
}

// The Idle, Punch and Slide clips last 1 s, so their normalised times equal seconds, while Run
// lasts 0.5 s and plays at the rate held in Speed. Each transition has duration 0 and switches
// without a blend, which lets the tests expect the new state after a single frame. Several tests
// depend on these numbers, so a changed length, event time or exit time means working out their
// frame counts again.
const char* kController = R"({
  "entry": "Idle",
  "parameters": [ {"name": "Run", "type": "Trigger"}, {"name": "Punch", "type": "Trigger"},
                  {"name": "Slide", "type": "Bool"}, {"name": "Speed", "type": "Float", "default": 1},
                  {"name": "Style", "type": "Int"} ],
  "states": [
    {"name": "Idle", "clip": "Idle_Breath", "length": 1, "loop": true},
    {"name": "Run", "clip": "Run_Fast", "length": 0.5, "loop": true, "speedParameter": "Speed",
     "events": [ {"time": 0.5, "function": "Step"} ]},
    {"name": "Punch", "length": 1, "events": [ {"time": 0.4, "function": "Punch"}, {"time": 0.6, "function": "Ghost"} ]},
    {"name": "Slide", "length": 1, "loop": true}
  ],
  "transitions": [
    {"from": "Any", "to": "Run", "conditions": [ {"parameter": "Run"} ], "duration": 0},
    {"from": "Any", "to": "Punch", "conditions": [ {"parameter": "Punch"} ], "duration": 0},
    {"from": "Any", "to": "Slide", "conditions": [ {"parameter": "Slide", "mode": "If"} ], "duration": 0},
    {"from": "Slide", "to": "Idle", "conditions": [ {"parameter": "Slide", "mode": "IfNot"} ], "duration": 0},
    {"from": "Punch", "to": "Idle", "exitTime": 0.9, "duration": 0},
    {"from": "Idle", "to": "Run", "conditions": [ {"parameter": "Style", "mode": "Greater", "threshold": 2} ], "duration": 0}
  ]
})";

// Records the animation events it receives, with the game time of each.
class EventSink : public Component {
public:
    std::vector<std::pair<std::string, float>> received;
    void Receive(const char* name) { received.emplace_back(name, Time::TimeSinceStart()); }
};
// "Ghost" has no handler.
ENGINE_REGISTER_HANDLERS(EventSink, {"Punch", [](EventSink& s) { s.Receive("Punch"); }},
                         {"Step", [](EventSink& s) { s.Receive("Step"); }});

class AnimatorTest : public ::testing::Test {
protected:
    // The listener is added after the controller is set, so the recorded warnings start with what
    // the test body does. Echoing is switched off to keep expected warnings out of the test
    // output.
    void SetUp() override {
        entity = world->CreateEntity("Figure");
        sink = entity->AddComponent<EventSink>();
        animator = entity->AddComponent<Animator>();
        animator->SetController(Parse(kController));
        ASSERT_NE(animator->Controller(), nullptr);
        token = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) warnings.emplace_back(text);
        });
        Log::SetEchoToStderr(false);
    }
    // The listener captures this fixture, so it must be gone before the fixture is destroyed.
    // Echoing is turned back on for the tests that follow.
    void TearDown() override {
        Log::RemoveListener(token);
        Log::SetEchoToStderr(true);
    }
    // The comparison adds 1 for a match and 0 otherwise.
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& [e, t] : sink->received) n += e == name;
        return n;
    }

    test::TestWorld world;
    Entity* entity = nullptr;
    EventSink* sink = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> warnings;
    int token = 0;
};

TEST_F(AnimatorTest, TriggerFiresTransitionOnceAndIsConsumed) {
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    animator->SetTrigger("Run");
    world.Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    // Back in Idle, a trigger that was still set would fire the transition from Any to Run again
    // within these three frames.
    animator->Play("Idle");
    world.Frames(3);
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "the trigger was used up by the first transition";

    animator->SetTrigger("Run");
    // The reset comes before a frame has run, so the transition never gets to see the trigger.
    animator->ResetTrigger("Run");
    world.Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, BoolAndIntConditionsHoldWhileTrue) {
    animator->SetBool("Slide", true);
    // The transition from Any to Slide stays satisfied for all five frames. Once the bool is
    // cleared, the IfNot transition leads from Slide back to Idle.
    world.Frames(5);
    EXPECT_EQ(animator->CurrentStateName(), "Slide");
    EXPECT_TRUE(animator->GetBool("Slide"));
    animator->SetBool("Slide", false);
    world.Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");

    animator->SetInteger("Style", 2);
    world.Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle") << "2 is not greater than 2";
    animator->SetInteger("Style", 3);
    world.Frames(1);
    EXPECT_EQ(animator->CurrentStateName(), "Run");
}

TEST_F(AnimatorTest, ExitTimeLeavesTheStateAtItsTime) {
    // This transition has an exit time and no conditions, so the clock alone ends the state: 53
    // frames stay under 0.9, and 55 frames make 0.917.
    animator->Play("Punch");
    world.Frames(53);  // 0.883 s of a 1 s clip
    EXPECT_EQ(animator->CurrentStateName(), "Punch");
    world.Frames(2);  // past 0.9
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, EventsFireOncePerLoopScaledBySpeedParameter) {
    // 180 frames are 3 s. At speed 1 that is six loops of 0.5 s and six steps, at speed 2 twelve,
    // and at speed 0.5 three. The two short cases bracket the first event at 0.25 s: 14 frames
    // reach 0.233 s and raise nothing, while 16 frames reach 0.267 s and raise one.
    struct Case {
        float speed;
        int frames;
        int steps;
    };
    // The run loop is 0.5 s with its event at the middle: at 0.25 s, 0.75 s, ... of playback.
    for (Case c : {Case{1, 180, 6}, Case{2, 180, 12}, Case{0.5f, 180, 3}, Case{1, 14, 0}, Case{1, 16, 1}}) {
        // The sink lives as long as the fixture, so the steps of the previous case have to be
        // dropped. Playing Run again starts the count from the beginning of the loop.
        sink->received.clear();
        animator->SetFloat("Speed", c.speed);
        animator->Play("Run");
        world.Frames(c.frames);
        EXPECT_EQ(Count("Step"), c.steps) << "speed " << c.speed << ", " << c.frames << " frames";
    }
}

TEST_F(AnimatorTest, EventFiresAtItsNormalisedTime) {
    world.Frames(1);
    float start = Time::TimeSinceStart();
    animator->SetTrigger("Punch");
    world.Frames(90);
    // Asserted because the next line reads the first record. The 90 frames last 1.5 s, but the
    // exit at 0.9 returns to Idle, so the punch is not repeated.
    ASSERT_EQ(Count("Punch"), 1);
    float at = sink->received.front().second - start;
    // The transition happens on the first frame; the clip then reaches 0.4 s.
    EXPECT_GE(at, 0.4f);
    // The allowance of two frames covers the frame that takes the transition and the rounding of
    // 0.4 s up to a whole frame.
    EXPECT_LE(at, 0.4f + 2.0f / 60.0f);
}

TEST_F(AnimatorTest, UnknownNamesWarnOncePerName) {
    // The same unknown name goes through two different setters, and the unknown state below
    // through both Play and CrossFade. One warning for each name shows that repeats are recognised
    // by name and not by the call that used it.
    animator->SetTrigger("NoSuchTrigger");
    animator->SetTrigger("NoSuchTrigger");
    animator->SetFloat("NoSuchTrigger", 1);
    animator->Play("NoSuchState");
    animator->CrossFade("NoSuchState", 0.2f);
    animator->SetFloat("Slide", 1);  // a bool addressed as a float
    // Reading an unknown float gives 0 along with its warning, and the failed Play and CrossFade
    // calls leave the current state as it was.
    EXPECT_FLOAT_EQ(animator->GetFloat("NoSuchFloat"), 0.0f);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    auto mentions = [&](const std::string& name) {
        int n = 0;
        // The name is searched for with its quotation marks, so a longer name that merely contains
        // it does not count.
        for (auto& w : warnings) n += w.find("\"" + name + "\"") != std::string::npos;
        return n;
    };
    EXPECT_EQ(mentions("NoSuchTrigger"), 1);
    EXPECT_EQ(mentions("NoSuchState"), 1);
    EXPECT_EQ(mentions("Slide"), 1);
    EXPECT_EQ(mentions("NoSuchFloat"), 1);

    // An event nobody handles warns once, however often it fires.
    for (int i = 0; i < 3; ++i) {
        animator->Play("Punch");
        // 50 frames are 0.833 s: past the Punch event at 0.4 and the Ghost event at 0.6, but short
        // of the exit at 0.9. Each Play therefore raises both events once from a fresh start.
        world.Frames(50);
    }
    EXPECT_EQ(Count("Punch"), 3);
    EXPECT_EQ(mentions("Ghost"), 1);
}

TEST_F(AnimatorTest, CrossFadeStartsTheDestinationAtItsOffset) {
    world.Frames(1);
    // The duration is a fraction of the current state's length, so 0.25 of the 1 s idle gives 0.25
    // s, or 15 frames. The last argument is the normalised time at which the destination starts.
    animator->CrossFade("Run", 0.25f, 0, 0.6f);  // 0.25 of the 1 s idle clip
    ASSERT_TRUE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(animator->Next().time, 0.6f);
    EXPECT_EQ(animator->CurrentClipName(), "Idle_Breath") << "the fade does not change the current clip yet";
    world.Frames(6);
    // After 6 frames, 0.1 s of the 0.25 s fade has passed, a weight of 0.4. The destination
    // meanwhile runs on its own 0.5 s length: 0.6 + 0.1 / 0.5 = 0.8.
    EXPECT_NEAR(animator->BlendWeight(), 0.4f, 0.01f);
    EXPECT_NEAR(animator->Next().time, 0.6f + 0.1f / 0.5f, 1e-4f);
    world.Frames(10);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(animator->CurrentStateName(), "Run");
    EXPECT_EQ(animator->CurrentClipName(), "Run_Fast");
    // 16 frames in total give 0.6 + 0.267 / 0.5 = 1.133. The value passes 1 because the normalised
    // time of a looping state keeps counting and is not wrapped.
    EXPECT_NEAR(animator->NormalizedTime(), 0.6f + (16.0f / 60.0f) / 0.5f, 1e-3f) << "the destination kept its clock";

    animator->Play("Punch", 0, 0.5f);
    EXPECT_EQ(animator->CurrentClipName(), "Punch") << "a state without a clip name reports its own name";
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 0.5f);
}

// Reacts to the punch by changing what the animator plays, from inside the event.
class Rewirer : public Component {
public:
    Animator* animator = nullptr;
    std::shared_ptr<const AnimatorController> replacement;
    // With a replacement set, the whole controller is swapped while the animator is still raising
    // an event of the old one. Without it, only the state changes.
    void Punch() {
        if (replacement) animator->SetController(replacement);
        else animator->Play("Run");
    }
};
ENGINE_REGISTER_HANDLERS(Rewirer, {"Punch", &Rewirer::Punch});

TEST_F(AnimatorTest, HandlersMayChangeTheAnimatorFromInsideAnEvent) {
    auto* rewirer = entity->AddComponent<Rewirer>();
    rewirer->animator = animator;
    animator->Play("Punch");
    // Half a second, enough to pass the Punch event at 0.4 s. The handler's choice must survive
    // the rest of that frame: the animator may not go on with the state it was in before the call.
    world.Frames(30);
    EXPECT_EQ(animator->CurrentStateName(), "Run");

    // No entry is named here, so the animator starts in the first state of the list.
    rewirer->replacement = Parse(R"({"states": [{"name": "Other", "loop": true}]})");
    animator->Play("Punch");
    world.Frames(30);
    EXPECT_EQ(animator->CurrentStateName(), "Other");
    // More frames after the swap show that the animator keeps updating on the new controller and
    // holds nothing from the old one that would move it elsewhere.
    world.Frames(5);
    EXPECT_EQ(animator->CurrentStateName(), "Other");
}

TEST(AnimatorControllerTest, BadControllersAreRejectedWithTheReason) {
    struct Case {
        const char* json;
        const char* reason;
    };
    // Each controller breaks one rule, and the reason is a fragment that the error text must
    // contain. Rewording a message in the parser can therefore fail this test.
    const Case cases[] = {
        {R"({"states": []})", "at least one state"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "defined twice"},
        {R"({"entry": "B", "states": [{"name": "A"}]})", "entry state \"B\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "B", "exitTime": 1}]})", "unknown state \"B\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "C", "to": "A", "exitTime": 1}]})", "unknown state \"C\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "X"}]}]})",
         "unknown parameter \"X\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})", "neither conditions nor an exit time"},
        {R"({"parameters": [{"name": "S", "type": "Int"}], "states": [{"name": "A", "speedParameter": "S"}]})",
         "not a float parameter"},
        {R"({"states": [{"name": "A", "length": 0}]})", "positive length"},
        {R"({"parameters": [{"name": "S", "type": "Text"}], "states": [{"name": "A"}]})", "unknown member \"Text\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Parse(c.json, &error), nullptr) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << "\n" << error;
    }
}

TEST(AnimatorContentTest, HeroineAndRivalControllersCarryTheGameNames) {
    test::TestWorld world;
    auto heroine = Assets::Load<AnimatorController>("anim/heroine.json");
    auto rival = Assets::Load<AnimatorController>("anim/rival.json");
    ASSERT_TRUE(heroine && rival);
    // Every animation the movement states and the finish ask the heroine for is a state and a trigger.
    for (const char* name :
         {"Idle", "Walk", "Run", "StepJump", "StepFall", "HitFall", "Fall", "HoleJump", "HoleGetStuck", "Sneak", "Jump",
          "JumpGround", "PunchinWall", "BeamWalk", "BeamFallRight", "BeamFallLeft", "TrampolineStart", "TrampolineStop",
          "TrampolineGround", "StandUp", "PunchAssLeft", "PunchAssRight", "HitAssLeft", "HitAssRight", "RunTreadmill",
          "SlideChute_Begin", "SlideChute_End", "Punch", "Jiggle_SexyDance", "Roll", "FallFront", "FallFrontStandUp",
          "FallFrontJump", "FallFan", "WalkMeta"}) {
        EXPECT_GE(heroine->StateIndex(name), 0) << name;
        // The index is negative for an unknown name, so it is tested before it is used to reach
        // into the parameters.
        int p = heroine->ParameterIndex(name);
        EXPECT_TRUE(p >= 0 && heroine->parameters[p].type == AnimatorParameterType::Trigger) << name;
    }
    for (const char* name : {"IsSlide"}) {
        int p = heroine->ParameterIndex(name);
        EXPECT_TRUE(p >= 0 && heroine->parameters[p].type == AnimatorParameterType::Bool) << name;
    }
    // These parameters are checked for presence alone; their types are left open.
    for (const char* name : {"Run_id", "Run_Speed", "RunWin", "AssSize", "Hit_Num", "ID", "AnimSpeed"})
        EXPECT_GE(heroine->ParameterIndex(name), 0) << name;
    // The finish stretch recognises its running clip by name.
    EXPECT_EQ(heroine->states[heroine->StateIndex("RunTreadmill")].ClipName(), "Jiggle_Running");

    for (const char* name : {"Idle", "Walk", "Punch", "PunchLeft", "PunchRight", "HitLeft", "HitRight", "Hit",
                             "Jiggle", "Jiggle_SexyDance", "Win", "Fall", "IdleSlap", "StrafeLeft", "StrafeRight", "Play"})
        EXPECT_GE(rival->StateIndex(name), 0) << name;
}

TEST(AnimatorContentTest, CurvesDriveTheTransform) {
    test::TestWorld world;
    Entity* bed = world->CreateEntity("Trampoline");
    auto* a = bed->AddComponent<Animator>();
    a->SetController(Assets::Load<AnimatorController>("anim/trampoline.json"));
    world.Frames(1);
    EXPECT_FLOAT_EQ(bed->GetTransform().LocalScale().y, 1.0f);
    a->SetTrigger("Play");
    // One frame takes the trigger and six more play 0.1 s, a normalised time of 0.2. Another 40
    // frames add 0.667 s, which runs past the end of the 0.5 s clip and back to Idle.
    world.Frames(7);  // the transition, then 0.1 s of 0.5 s: the deepest squash
    EXPECT_NEAR(bed->GetTransform().LocalScale().y, 0.55f, 0.03f);
    world.Frames(40);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_NEAR(bed->GetTransform().LocalScale().y, 1.0f, 1e-4f);
}

}  // namespace

TEST(AnimatorContent, AnEventNoComponentOfTheFigureAnswersFailsItsTemplate) {
    const std::string dir = test::MakeTempDir("anim-content");
    test::WriteFile(dir, "anim/figure.json", R"({"type": "AnimatorController",
        "states": [{"name": "Punch", "length": 1, "events": [{"time": 0.5, "function": "Punch"}]}]})");
    test::WriteFile(dir, "good.json", R"({"type": "Template", "root": {"name": "Figure",
        "components": [{"type": "Animator", "controller": {"asset": "anim/figure.json"}}]}})");
    // The world is pointed at the temporary directory before the check, because both the template
    // and the controller path inside it are looked up there.
    test::TestWorld world({.assetsDir = dir});
    // Nothing on the figure answers "Punch" in this program (the test sinks are not content types).
    const std::string error = Assets::Check("good.json");
    // The message leads with the place in the template where the controller is attached, since the
    // same controller may be fine on a figure that has the handler. No frame is run: the check
    // finds the gap from the content alone.
    EXPECT_NE(error.find("good.json: /root/components/0/controller: animation event \"Punch\" (anim/figure.json, "
                         "state \"Punch\") has no handler on \"Figure\" (it answers none)"),
              std::string::npos)
        << error;
}
