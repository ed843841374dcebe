/*
 * Checks that pausing is a set of reasons over one game clock: the clock stops with the first
 * reason and runs again when the last is cleared. The tests set and clear reasons, step a test
 * world and compare game time and time scale.
 */
#include "engine/core/pause.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "support/test_world.h"

using namespace engine;

TEST(Pause, TheGameClockStandsStillUntilEveryReasonHasGone) {
    test::TestWorld tw;
    std::vector<bool> changes;
    // The event reports changes of the overall state, not of single reasons: two set and two
    // cleared give just one true and one false.
    tw.World().GetSystem<PauseSystem>()->changed.Subscribe([&](bool on) { changes.push_back(on); });
    // A scale other than 1 tells restoring the old value apart from resetting to the default.
    Time::SetTimeScale(0.5f);
    tw.Seconds(1);
    double game = Time::TimeSinceStart();
    Pause::Set(PauseReason::Focus, true);
    Pause::Set(PauseReason::Minimized, true);
    EXPECT_TRUE(Pause::IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0);
    tw.Frames(30);
    EXPECT_DOUBLE_EQ(Time::TimeSinceStart(), game) << "game time stands still";
    Pause::Set(PauseReason::Focus, false);
    EXPECT_TRUE(Pause::IsPaused()) << "still minimised";
    tw.Frames(5);
    EXPECT_DOUBLE_EQ(Time::TimeSinceStart(), game);
    Pause::Set(PauseReason::Minimized, false);
    EXPECT_FALSE(Pause::IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.5f) << "the time scale from before the pause";
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    Pause::Set(PauseReason::Game, false);  // clearing what was never set changes nothing
    EXPECT_EQ(changes.size(), 2u);
}

TEST(Pause, AScaleSetDuringThePauseIsKept) {
    test::TestWorld tw;
    Pause::Set(PauseReason::Game, true);
    // Resuming must not overwrite this 2 with the scale remembered when the pause began.
    Time::SetTimeScale(2);  // something (a restart) set its own scale meanwhile
    Pause::Set(PauseReason::Game, false);
    EXPECT_EQ(Time::TimeScale(), 2);
    EXPECT_TRUE(Pause::Has(PauseReason::Game) == false);
}
