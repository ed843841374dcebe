#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/pause.h"
#include "engine/input/input.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// One token per frame: its presses (D) and releases (U) in order, else H while held, . nothing.
std::string Trace(test::TestWorld& tw, int frames) {
    std::string s;
    for (int i = 0; i < frames; ++i) {
        tw.Frames(1);
        std::string token;
        for (const PointerEvent& e : Input::PointerEdges()) token += e.type == PointerEventType::Down ? 'D' : 'U';
        if (token.empty()) token = Input::GetMouseButton() ? "H" : ".";
        s += (i ? " " : "") + token;
    }
    return s;
}
}  // namespace

TEST(Input, ScriptedEdgesShowInTheFrameTheyHappenInOrder) {
    struct Case {
        const char* name;
        std::vector<PointerEvent> script;
        std::string trace;
        bool heldAfter;  // after the last frame
    };
    using T = PointerEventType;
    // Frames step 1/60 s; the input phase of frame k sees game time k / 60.
    const Case cases[] = {
        {"tap held three frames", {{0.0, T::Down, {10, 10}}, {0.06, T::Up, {10, 10}}}, "D H H U . .", false},
        {"down and up in one frame", {{0.0, T::Down, {10, 10}}, {0.001, T::Up, {10, 10}}}, "DU . . . . .", false},
        {"two taps in one frame", {{0.02, T::Down, {1, 1}}, {0.021, T::Up, {1, 1}}, {0.022, T::Down, {1, 1}}, {0.023, T::Up, {1, 1}}},
         ". DUDU . . . .", false},
        {"released and pressed again in one frame", {{0.0, T::Down, {1, 1}}, {0.04, T::Up, {1, 1}}, {0.045, T::Down, {2, 2}}},
         "D H UD H H H", true},
        {"release without press", {{0.0, T::Up, {5, 5}}}, ". . . . . .", false},
        {"press while pressed", {{0.0, T::Down, {5, 5}}, {0.03, T::Down, {6, 6}}}, "D H H H H H", true},
        {"unsorted script", {{0.06, T::Up, {0, 0}}, {0.0, T::Down, {0, 0}}}, "D H H U . .", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld tw;
        std::string error;
        ASSERT_TRUE(Input::SetScript(c.script, &error)) << error;
        EXPECT_EQ(Trace(tw, 6), c.trace);
        EXPECT_EQ(Input::GetMouseButton(), c.heldAfter);
    }
}

// Each press and release carries the position it happened at, moves in between included.
TEST(Input, EdgesKeepTheirOwnPositionsWithinAFrame) {
    test::TestWorld tw;
    using T = PointerEventType;
    Input::QueuePointer({0, T::Down, {10, 20}});
    Input::QueuePointer({0, T::Move, {30, 20}});
    Input::QueuePointer({0, T::Up, {40, 25}});
    Input::QueuePointer({0, T::Down, {50, 60}});
    Input::QueuePointer({0, T::Move, {70, 80}});
    tw.Frames(1);
    const auto& edges = Input::PointerEdges();
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0].position, Vec2(10, 20));
    EXPECT_EQ(edges[1].position, Vec2(40, 25));
    EXPECT_EQ(edges[2].position, Vec2(50, 60));
    EXPECT_EQ(Input::MousePosition(), Vec2(70, 80));
    EXPECT_TRUE(Input::GetMouseButton());
    tw.Frames(1);
    EXPECT_TRUE(Input::PointerEdges().empty());
    EXPECT_FALSE(Input::GetMouseButtonDown());
}

// A fast finger, or a script, can press and release within one frame, and more than once: every
// press and release must count in the frame it happens, or a tap phase loses taps (at a tap per
// frame, one in two) and the rest arrive ever later.
TEST(Input, EveryPressAndReleaseCountsInTheFrameItHappensAtAnyRate) {
    struct Case {
        const char* name;
        std::vector<double> taps;  // press times; each release follows `hold` later
        double hold;
    };
    auto every = [](double rate, int count, int perBurst = 1, double burstGap = 0) {
        std::vector<double> t;
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < perBurst; ++j) t.push_back(0.105 + i / rate + j * burstGap);
        return t;
    };
    const Case cases[] = {
        {"10 a second, held 50 ms", every(10, 10), 0.05},
        {"10 a second, released in the same frame", every(10, 10), 0.001},
        {"30 a second, released in the same frame", every(30, 30), 0.001},
        {"45 a second, released in the same frame", every(45, 45), 0.001},
        {"one a frame", every(60, 60), 0.001},
        {"two in one frame, every fifth frame", every(12, 12, 2, 0.004), 0.001},
        {"three in one frame", every(6, 6, 3, 0.003), 0.001},
    };
    constexpr int kFrames = 90;  // 1.5 s: past the last release of every case
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld tw;
        std::vector<PointerEvent> script;
        // The frame whose input phase (at frame / 60 s of the run) first reaches a time sees it.
        std::string wantDown(kFrames, '0'), wantUp(kFrames, '0');
        auto frameOf = [](double t) { return static_cast<int>(std::ceil(t * 60)) - 1; };
        for (double t : c.taps) {
            script.push_back({t, PointerEventType::Down, {100, 100}});
            script.push_back({t + c.hold, PointerEventType::Up, {100, 100}});
            ++wantDown[frameOf(t)];
            ++wantUp[frameOf(t + c.hold)];
        }
        std::string error;
        ASSERT_TRUE(Input::SetScript(script, &error)) << error;
        std::string down, up;
        for (int f = 0; f < kFrames; ++f) {
            tw.Frames(1);
            down += static_cast<char>('0' + Input::GetMouseButtonDownCount());
            up += static_cast<char>('0' + Input::GetMouseButtonUpCount());
        }
        EXPECT_EQ(down, wantDown);
        EXPECT_EQ(up, wantUp);
    }
}

TEST(Input, PositionAndDeltaFollowTheScript) {
    test::TestWorld tw;
    EXPECT_FALSE(Input::PointerPresent());
    tw.Frames(1);
    EXPECT_FALSE(Input::PointerPresent());  // headless without input: no pointer
    EXPECT_FALSE(Input::GetMouseButton());
    using T = PointerEventType;
    std::string error;
    ASSERT_TRUE(Input::SetScript({{0.02, T::Down, {100, 200}}, {0.04, T::Move, {130, 190}}}, &error));
    tw.Frames(1);
    EXPECT_TRUE(Input::PointerPresent());
    EXPECT_EQ(Input::MousePosition(), Vec2(100, 200));
    EXPECT_EQ(Input::MouseDelta(), Vec2(0, 0));  // a pointer that just appeared has not moved
    tw.Frames(1);
    EXPECT_EQ(Input::MousePosition(), Vec2(130, 190));
    EXPECT_EQ(Input::MouseDelta(), Vec2(30, -10));
    EXPECT_TRUE(Input::GetMouseButton());
    tw.Frames(1);
    EXPECT_EQ(Input::MouseDelta(), Vec2(0, 0));
}

TEST(Input, KeysShowEachEdgeInAFrameOfItsOwn) {
    test::TestWorld tw;
    Input::QueueKey("Space", true);
    Input::QueueKey("Space", false);
    tw.Frames(1);
    EXPECT_TRUE(Input::GetKeyDown("Space"));
    EXPECT_TRUE(Input::GetKey("Space"));
    EXPECT_FALSE(Input::GetKeyDown("F11"));
    tw.Frames(1);
    EXPECT_TRUE(Input::GetKeyUp("Space"));
    EXPECT_FALSE(Input::GetKey("Space"));
    tw.Frames(1);
    EXPECT_FALSE(Input::GetKeyUp("Space"));
}

TEST(Input, BadScriptsAreRejectedWithTheirPlace) {
    struct Case {
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"t": 0})", "expected an array"},
        {R"([{"t": 0, "type": "down", "x": 1}])", "/0/y: expected a number"},
        {R"([{"t": 0, "type": "tap", "x": 1, "y": 2}])", "/0/type"},
        {R"([{"t": -1, "type": "up", "x": 1, "y": 2}])", "/0/t"},
        {R"([{"t": 0, "type": "up", "x": 1, "y": 2, "button": 2}])", "/0/button: unknown member"},
        {R"([1])", "/0: expected an object"},
    };
    std::string dir = test::MakeTempDir("input");
    test::TestWorld tw;
    std::string error;
    ASSERT_TRUE(Input::SetScript({{0, PointerEventType::Down, {1, 1}}}, &error));
    for (const auto& c : cases) {
        test::WriteFile(dir, "script.json", c.text);
        EXPECT_FALSE(Input::LoadScript(dir + "/script.json", &error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    EXPECT_FALSE(Input::LoadScript(dir + "/missing.json", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    // The script that was set before the bad ones still plays.
    tw.Frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown());

    test::WriteFile(dir, "ok.json", "// taps\n[{\"t\": 0, \"type\": \"down\", \"x\": 270, \"y\": 480}]");
    EXPECT_TRUE(Input::LoadScript(dir + "/ok.json", &error)) << error;
}

// Scripts carry keys and the window's focus as well: keys press and release, a lost focus pauses.
TEST(Input, ScriptsPressKeysAndMoveTheFocus) {
    test::TestWorld tw;
    std::string dir = test::MakeTempDir("input");
    test::WriteFile(dir, "script.json", R"([
        {"t": 0.0, "type": "key", "key": "Escape"},
        {"t": 0.05, "type": "key-down", "key": "Left Alt"},
        {"t": 0.1, "type": "focus-lost"},
        {"t": 0.2, "type": "key-up", "key": "Left Alt"},
        {"t": 0.25, "type": "focus-gained"}])");
    std::string error;
    ASSERT_TRUE(Input::LoadScript(dir + "/script.json", &error)) << error;
    std::string escape, alt, paused;
    for (int i = 0; i < 18; ++i) {
        tw.Frames(1);
        escape += Input::GetKeyDown("Escape") ? 'D' : Input::GetKeyUp("Escape") ? 'U' : '.';
        alt += Input::GetKey("Left Alt") ? 'H' : '.';
        paused += Pause::IsPaused() ? 'P' : '.';
    }
    EXPECT_EQ(escape, "DU................");
    EXPECT_EQ(alt, "..HHHHHHHHH.......");
    // Scripted times are run time: the pause does not hold back the event that ends it.
    EXPECT_EQ(paused, ".....PPPPPPPPP....");
}

TEST(Input, BadScriptEventsAreNamed) {
    std::string dir = test::MakeTempDir("input");
    struct Case {
        const char* script;
        const char* message;
    };
    for (Case c : {Case{R"([{"t": 1, "type": "key"}])", "/0/key: expected a key name"},
                   Case{R"([{"t": 1, "type": "wink"}])", "/0/type: expected \"down\""},
                   Case{R"([{"t": 1, "type": "focus-lost", "x": 3}])", "/0/x: unknown member"},
                   Case{R"([{"t": 1, "type": "down", "x": 3}])", "/0/y: expected a number"}}) {
        test::WriteFile(dir, "bad.json", c.script);
        std::string error;
        EXPECT_FALSE(Input::LoadScript(dir + "/bad.json", &error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}
