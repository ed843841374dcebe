/*
 * Checks the built-in sound clips and the component that plays them in a headless test world. No
 * device is open there, so play time advances with the simulated frames, 60 to the second, and the
 * tests step the world instead of waiting. Pause state, master volume and log listeners are set
 * through static calls, not on the world, so a test that changes them puts them back.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

TEST(SoundBankTest, EverySoundIsShortAudibleAndInRange) {
    for (const char* name : {"eat", "eat_bad", "coin", "glass_break", "wall_break", "hit", "jump", "land", "button",
                             "win", "lose", "click", "pop", "whoosh"}) {
        const SoundClip* c = SoundBank::Find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->Length(), 0.01f) << name;
        EXPECT_LT(c->Length(), 1.5f) << name;
        float peak = 0;
        for (float s : c->samples) {
            // A NaN would not show in the peak, because std::max(peak, NaN) returns peak, so each
            // sample is tested by itself first.
            ASSERT_TRUE(std::isfinite(s)) << name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        // Starts and ends at rest: no click when a sound begins or is cut at its end.
        EXPECT_LT(std::fabs(c->samples.front()), 0.01f) << name;
        EXPECT_LT(std::fabs(c->samples.back()), 0.01f) << name;
    }
    EXPECT_EQ(SoundBank::Find("trumpet"), nullptr);
}

TEST(AudioSourceTest, HeadlessPlaysSilentlyOnTheSameClock) {
    test::TestWorld world;
    auto* source = world->CreateEntity("Speaker")->AddComponent<AudioSource>();
    source->clip = "coin";
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(Audio::DeviceOpen()) << "headless runs open no device";
    // The coin clip lasts 0.45 s: it still sounds at 0.3 s and is over at 0.6 s.
    world.Seconds(0.3f);
    EXPECT_TRUE(source->IsPlaying());
    world.Seconds(0.3f);
    EXPECT_FALSE(source->IsPlaying());

    source->PlayDelayed(0.5f);
    // Delay and clip together take 0.5 + 0.45 = 0.95 s, so the source still counts as playing at
    // 0.8 s.
    world.Seconds(0.8f);
    EXPECT_TRUE(source->IsPlaying()) << "the delay comes before the sound";
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    source->loop = true;
    source->Play();
    world.Seconds(2);
    EXPECT_TRUE(source->IsPlaying());
    source->GetEntity().SetActive(false);
    EXPECT_FALSE(source->IsPlaying()) << "switching off stops it";
}

// A pause holds the sound: a sound paused halfway is still playing afterwards, for what was left.
TEST(AudioSourceTest, APauseHoldsTheSound) {
    test::TestWorld world;
    auto* source = world->CreateEntity("Speaker")->AddComponent<AudioSource>();
    source->clip = "coin";  // 0.45 s
    source->Play();
    world.Seconds(0.2f);
    Pause::Set(PauseReason::Focus, true);
    world.Frames(60);
    EXPECT_TRUE(Audio::Paused());
    EXPECT_TRUE(source->IsPlaying()) << "a second later, still held";
    Pause::Set(PauseReason::Focus, false);
    world.Frames(6);
    EXPECT_FALSE(Audio::Paused());
    EXPECT_TRUE(source->IsPlaying());
    // 0.2 s played before the pause and the 6 frames since add 0.1 s; these 12 add 0.2 s, which
    // makes 0.5 s and passes the clip's 0.45 s.
    world.Frames(12);
    EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioSourceTest, UnknownSoundWarnsOnce) {
    test::TestWorld world;
    int warnings = 0;
    // The listener holds a reference to a local, so it must be removed before the test returns. It
    // counts only warnings that quote the name, which keeps other log output out of the result.
    int token = Log::AddListener([&](LogLevel level, std::string_view text) {
        warnings += level == LogLevel::Warning && text.find("\"kazoo\"") != std::string_view::npos;
    });
    auto* source = world->CreateEntity("Speaker")->AddComponent<AudioSource>();
    source->clip = "kazoo";
    source->Play();
    source->Play();
    source->PlayOneShot("kazoo");
    Log::RemoveListener(token);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioTest, MasterVolumeIsClamped) {
    Audio::SetMasterVolume(2);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 1);
    Audio::SetMasterVolume(-1);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0);
    Audio::SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(Audio::MasterVolume(), 0.5f);
    Audio::SetMasterVolume(1);
}

}  // namespace
