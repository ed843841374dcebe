/*
 * Checks the clock and the random generator. The time tests count fixed steps and frames on a
 * component while they change the time scale or frame length; the random tests seed the shared
 * generator and check ranges and repeatability.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {
struct Counter : Component {
    int fixed = 0, updates = 0;
    float fixedDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        // Inside a fixed step the delta is the step length, not that of the frame.
        fixedDelta = Time::DeltaTime();
    }
    void Update() override { ++updates; }
};
}  // namespace

TEST(Time, FixedStepsAccumulateScaledTime) {
    test::TestWorld w({.bootContent = false});
    auto* c = w->CreateEntity("C")->AddComponent<Counter>();
    w.Frames(60);  // one second at 60 fps: 50 steps of 0.02 s
    EXPECT_EQ(c->fixed, 50);
    EXPECT_FLOAT_EQ(c->fixedDelta, 0.02f);
    EXPECT_EQ(c->updates, 60);
    EXPECT_NEAR(Time::TimeSinceStart(), 1.0f, 1e-4f);

    Time::SetTimeScale(0.5f);
    w.Frames(60);
    // A second at half scale is 0.5 s of game time, or 25 steps, on top of the 50 before.
    EXPECT_EQ(c->fixed, 75);
    Time::SetTimeScale(0);
    w.Frames(60);
    EXPECT_EQ(c->fixed, 75) << "time scale 0 stops fixed steps";
    EXPECT_EQ(c->updates, 180) << "frames go on";
    EXPECT_NEAR(Time::UnscaledTime(), 3.0f, 1e-4f);
    EXPECT_EQ(Time::FrameCount(), 180);
}

TEST(Time, LongFrameIsCappedAtMaximumDelta) {
    test::TestWorld w({.bootContent = false});
    auto* c = w->CreateEntity("C")->AddComponent<Counter>();
    w->Step(5.0f);
    // Uncapped, 5 s would be 250 steps. 17 steps are 0.34 s of game time, while the unscaled delta
    // still reports the full 5 s.
    EXPECT_LE(c->fixed, 17);
    EXPECT_NEAR(Time::UnscaledDeltaTime(), 5.0f, 1e-6f);
}

TEST(Random, IntegerRangesExcludeTheUpperEndFloatRangesIncludeBoth) {
    Random::Seed(42);
    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) seen[Random::Range(0, 3)]++;
    EXPECT_EQ(seen.size(), 3u);
    for (auto& [v, n] : seen) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 3);
        // An even spread gives about 6667 draws for each value.
        EXPECT_GT(n, 6000);
    }
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(7, 2), 7);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200000; ++i) {
        float f = Random::Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    // With 200000 draws about 20 should fall within 1e-4 of either end.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
}

TEST(Random, SameSeedSameSequence) {
    Random::Seed(7);
    std::vector<std::uint64_t> a;
    for (int i = 0; i < 5; ++i) a.push_back(Random::Next());
    Random::Seed(7);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Random::Next(), a[i]);
}
