/*
 * Drives the timer, per-frame updater and fixed-step updater services through a simulated world
 * and checks when their actions run, in which order and how they are cancelled. Each service finds
 * its entries through objects in the current world: a global marker entity for the registry and a
 * named host entity for an entry. The frame counts assume 60 frames a second. The callbacks
 * capture test locals by reference while the world outlives the test body, so frames may only be
 * run inside the body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "game/core/scheduling.h"
#include "support/game_test_world.h"

namespace {

using game::FunctionFixedUpdater;
using game::FunctionTimer;
using game::FunctionUpdater;

class SchedulingTest : public ::testing::Test {
protected:
    test::GameTestWorld world;
};

// With a time scale of 0 the default timer gains no time at all, so it needs its whole 1.5 s after
// the scale returns to 1: 88 frames are 1.47 s, 92 are 1.53 s. The two-frame margin on either side
// keeps rounding of the summed frame times from deciding the result.
TEST_F(SchedulingTest, TimerOnGameTimeWaitsWhileTimeStandsStillAndRealTimeTimerDoesNot) {
    int scaled = 0, unscaled = 0;
    FunctionTimer::Create([&] { ++scaled; }, 1.5f);
    FunctionTimer::Create([&] { ++unscaled; }, 1.5f, "", /*useUnscaledDeltaTime=*/true);
    engine::Time::SetTimeScale(0);
    world.Frames(80);  // 1.33 s of real time
    EXPECT_EQ(unscaled, 0);
    world.Frames(12);  // 1.53 s
    EXPECT_EQ(unscaled, 1);
    world.Frames(300);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(unscaled, 1);  // once only

    engine::Time::SetTimeScale(1);
    world.Frames(88);
    EXPECT_EQ(scaled, 0);
    world.Frames(4);
    EXPECT_EQ(scaled, 1);
}

// A delay of 0 does not run the action inside Create; it waits for the next frame. The host is
// looked up before that frame because it is gone after the second one, when the returned handle
// also tests false.
TEST_F(SchedulingTest, ZeroTimerFiresAtItsFirstFrameAndItsHostGoesAway) {
    int fired = 0;
    auto timer = FunctionTimer::Create([&] { ++fired; }, 0, "Now");
    ASSERT_TRUE(timer);
    EXPECT_NE(world->Find("FunctionTimer Object Now"), nullptr);
    EXPECT_NE(world->Find("FunctionTimer_Global"), nullptr);
    world.Frames(1);
    EXPECT_EQ(fired, 1);
    world.Frames(1);
    EXPECT_EQ(world->Find("FunctionTimer Object Now"), nullptr);
    EXPECT_FALSE(timer);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulingTest, StoppingByNameCancelsWithoutRunning) {
    std::vector<std::string> ran;
    // The tag is captured by value because the parameter is gone when the action runs; the string
    // literal it points to lives on.
    auto make = [&](const char* tag, const char* name) { FunctionTimer::Create([&ran, tag] { ran.push_back(tag); }, 0.5f, name); };
    make("x1", "X");
    make("x2", "X");
    make("y", "Y");
    make("x3", "X");
    FunctionTimer::StopFirstTimerWithName("X");  // x1
    FunctionTimer::StopAllTimersWithName("nobody");
    world.Seconds(1);
    // Equal delays run in order of creation, and stopping a name nobody uses changes nothing.
    EXPECT_EQ(ran, (std::vector<std::string>{"x2", "y", "x3"}));

    ran.clear();
    make("x4", "X");
    make("x5", "X");
    make("z", "x");  // names compare exactly
    // stop-all on creation cancels every pending "X" first, then schedules itself
    FunctionTimer::Create([&] { ran.push_back("x6"); }, 0.5f, "X", false, /*stopAllWithSameName=*/true);
    world.Seconds(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"z", "x6"}));
}

TEST_F(SchedulingTest, ActionMayScheduleAndStopEntriesOfItsOwnService) {
    std::vector<std::string> ran;
    FunctionTimer::Create([&] { ran.push_back("doomed"); }, 0.5f, "Hit");
    // This fires at 0.1 s, well before "doomed" at 0.5 s, and changes the service's entries while
    // the service is running one of them. The stop has to precede the create, or it would cancel
    // "next" as well, which carries the same name.
    FunctionTimer::Create(
        [&] {
            ran.push_back("end");
            FunctionTimer::StopAllTimersWithName("Hit");
            FunctionTimer::Create([&] { ran.push_back("next"); }, 0, "Hit");
        },
        0.1f, "End");
    world.Seconds(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"end", "next"}));
}

TEST_F(SchedulingTest, UpdaterRunsEveryFrameUntilItAnswersDone) {
    int calls = 0;
    // The answers are false, false, true; the third ends the updater, so the remaining seven
    // frames add no calls.
    auto updater = FunctionUpdater::Create([&] { return ++calls == 3; }, "Three");
    world.Frames(10);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(updater);
    EXPECT_EQ(world->Find("FunctionUpdater Object Three"), nullptr);
}

TEST_F(SchedulingTest, UpdaterRunsWhileTimeStandsStillPausesAndStopsByName) {
    int a = 0, b = 0, c = 0;
    auto first = FunctionUpdater::Create([&] { ++a; }, "Spin");  // plain action: runs until stopped
    FunctionUpdater::Create([&] { ++b; }, "Spin");
    FunctionUpdater::Create([&] { ++c; }, "Other");
    engine::Time::SetTimeScale(0);
    world.Frames(5);
    EXPECT_EQ(a, 5);

    first->Pause();
    world.Frames(5);
    EXPECT_EQ(a, 5);
    EXPECT_NE(world->Find("FunctionUpdater Object Spin"), nullptr);  // a paused entry keeps its host
    first->Resume();
    world.Frames(1);
    EXPECT_EQ(a, 6);

    // The entry created first is the one stopped, so b goes on counting: 5 + 5 + 1 + 2 = 13
    // frames.
    FunctionUpdater::StopUpdaterWithName("Spin");  // the first only
    world.Frames(2);
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 13);
    FunctionUpdater::StopAllUpdatersWithName("Spin");
    world.Frames(2);
    EXPECT_EQ(b, 13);
    EXPECT_EQ(c, 15);
}

// One second over 0.02 s steps is 50; the tolerance of one step absorbs how 60 frames line up with
// the steps.
TEST_F(SchedulingTest, FixedUpdaterFollowsPhysicsStepsAndStopsWithTimeScaleZero) {
    int steps = 0;
    FunctionFixedUpdater::Create([&] { ++steps; }, "Timeline");
    world.Seconds(1);
    EXPECT_NEAR(steps, 50, 1);  // 0.02 s steps
    int before = steps;
    engine::Time::SetTimeScale(0);
    world.Frames(60);
    EXPECT_EQ(steps, before);
    engine::Time::SetTimeScale(1);

    int done = 0;
    FunctionFixedUpdater::Create([&] { return ++done == 4; }, "Short");
    // "Timeline" is stopped before time moves again, so its count must stay at the value saved
    // above.
    FunctionFixedUpdater::StopAllUpdatersWithName("Timeline");
    world.Seconds(1);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(steps, before);
}

// The first timer lives on its own host and still fires after 5 s without the marker. The second
// adds 10 rather than 1, so a failed cancel would show up as 11 instead of passing for the first
// one.
TEST_F(SchedulingTest, RegistryStartsAfreshWhenItsMarkerIsGone) {
    int fired = 0;
    FunctionTimer::Create([&] { ++fired; }, 5, "Late");
    auto* marker = world->Find("FunctionTimer_Global");
    ASSERT_NE(marker, nullptr);
    world->Destroy(marker);
    world.Frames(1);
    // A stale entry from before must not be reachable (nor crash) through the new registry.
    FunctionTimer::Create([&] { fired += 10; }, 0.1f, "Late");
    EXPECT_NE(world->Find("FunctionTimer_Global"), nullptr);
    FunctionTimer::StopAllTimersWithName("Late");
    world.Seconds(6);
    EXPECT_EQ(fired, 1);  // only the entry made before the reset still ran
}

// Uses no fixture because it needs two worlds one after the other; the inner block destroys the
// first before the second exists. Entries leaking across would add 1 each to the expected 100.
TEST(SchedulingAcrossWorldsTest, EntriesGoWithTheirWorld) {
    int fired = 0;
    {
        test::GameTestWorld first;
        FunctionTimer::Create([&] { ++fired; }, 1, "Gone");
        FunctionUpdater::Create([&] { ++fired; }, "Gone");
    }
    test::GameTestWorld second;
    FunctionTimer::StopAllTimersWithName("Gone");
    FunctionUpdater::StopAllUpdatersWithName("Gone");
    FunctionTimer::Create([&] { fired += 100; }, 0, "New");
    second.Frames(3);
    EXPECT_EQ(fired, 100);
}

}  // namespace
