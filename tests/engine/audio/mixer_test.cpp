/*
 * Checks the mixer by pulling blocks of samples from it directly, then once more through an SDL
 * device. Voices are started on a mixer and each block mixed moves them on, so time here is a
 * number of frames at 44100 per second and successive blocks join up. Output passes through a
 * limiter that delays it by SoftLimiter::LookAhead frames, and the expected positions and lengths
 * allow for that. The device test runs in real time instead and judges the recorded file
 * afterwards.
 */
#include "engine/audio/mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/audio/audio.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// Makes a sine of 44100 samples per second, with a known amplitude and length to compare the
// output against. Tone(440, 0.2f, 0.5f) has 8820 samples and peaks at 0.5.
SoundClip Tone(float freq, float seconds, float amplitude) {
    SoundClip c;
    c.name = "tone";
    c.samples.resize(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = amplitude * std::sin(6.2831853f * freq * float(i) / 44100);
    return c;
}

// Returns the next block, one float per frame. The mixer keeps its position between calls, so
// mixing 2000 and then 3000 frames continues the same sounds.
std::vector<float> MixFrames(Mixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    m.Mix(out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::fabs(s));
    return p;
}
}  // namespace

TEST(Mixer, ManyLoudSoundsAreTurnedDownNotClipped) {
    Mixer m;
    for (const char* name : {"win", "lose", "wall_break", "glass_break", "coin", "eat", "hit", "jump"})
        m.Play(*SoundBank::Find(name), 1, 1, 0, true);
    auto out = MixFrames(m, 44100);
    EXPECT_LE(Peak(out), 0.921f);
    EXPECT_GT(Peak(out), 0.8f) << "still loud, only limited";
    // No flat tops: clipping would hold the ceiling for runs of samples.
    int held = 0, longest = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        // Counts neighbouring pairs that both lie near the ceiling, so a run of three samples
        // gives 2 and is still allowed, while a fourth gives 3 and fails.
        held = std::fabs(out[i]) > 0.919f && std::fabs(out[i - 1]) > 0.919f ? held + 1 : 0;
        longest = std::max(longest, held);
    }
    EXPECT_LT(longest, 3);
    for (float s : out) ASSERT_TRUE(std::isfinite(s));
}

TEST(Mixer, AQuietSoundPassesUnchanged) {
    Mixer m;
    SoundClip tone = Tone(440, 0.2f, 0.5f);
    m.Play(tone, 0.8f, 1, 0, false);
    // The extra LookAhead frames let the last of the 8820 samples come out. The tone peaks at 0.5
    // * 0.8 = 0.4, far below the level where the limiter acts.
    auto out = MixFrames(m, 8820 + SoftLimiter::LookAhead);
    // Exactly the sound, behind the limiter's short look-ahead.
    for (int i = 0; i < SoftLimiter::LookAhead; ++i) ASSERT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << i;
    for (std::size_t i = 0; i < tone.samples.size(); ++i)
        ASSERT_NEAR(out[i + SoftLimiter::LookAhead], tone.samples[i] * 0.8f, 1e-6f) << i;
    EXPECT_EQ(m.VoiceCount(), 0u) << "a finished sound leaves the mix";
}

TEST(Mixer, PausedIsSilentAndSoundsGoOnWhereTheyStopped) {
    SoundClip tone = Tone(300, 0.5f, 0.5f);
    Mixer straight, paused;
    straight.Play(tone, 1, 1, 0.01f, false);  // the start delay waits too
    paused.Play(tone, 1, 1, 0.01f, false);
    // The 0.01 s delay is 441 frames, so this first block covers the whole delay and the start of
    // the tone.
    auto a1 = MixFrames(straight, 2000);
    auto b1 = MixFrames(paused, 2000);
    paused.SetPaused(true);
    // Silence must be exact, so samples waiting in the look-ahead may not leak out during the
    // pause. The later comparison with the mixer that never paused shows that they are not dropped
    // either.
    auto silence = MixFrames(paused, 5000);
    EXPECT_EQ(Peak(silence), 0.0f);
    paused.SetPaused(false);
    auto a2 = MixFrames(straight, 3000);
    auto b2 = MixFrames(paused, 3000);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    EXPECT_GT(Peak(b2), 0.4f);
}

TEST(Mixer, PitchLoopAndStop) {
    Mixer m;
    SoundClip tone = Tone(200, 0.1f, 0.5f);
    int fast = m.Play(tone, 1, 2, 0, false);
    int loop = m.Play(tone, 1, 1, 0, true);
    // The clip has 4410 samples. At double pitch it needs 2205 frames, so 2300 finish the fast
    // voice while the looping one is still in its first round.
    MixFrames(m, 2300);  // a little more than half the clip
    EXPECT_FALSE(m.Playing(fast)) << "twice the pitch, half the time";
    EXPECT_TRUE(m.Playing(loop));
    MixFrames(m, 44100);
    EXPECT_TRUE(m.Playing(loop));
    m.Stop(loop);
    MixFrames(m, SoftLimiter::LookAhead);  // what was already on its way out
    EXPECT_EQ(Peak(MixFrames(m, 100)), 0.0f);
}

// The whole path through SDL: the disk driver writes what the device plays to a file.
TEST(AudioDevice, PlaysThroughSdlUnclippedAndSilentWhilePaused) {
    std::string file = test::MakeTempDir("audio") + "/out.raw";
    // SDL picks its audio driver when the audio system starts, so both variables have to be set
    // before the device is opened.
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    std::string error;
    if (!Audio::OpenDevice(&error)) GTEST_SKIP() << "no disk audio driver: " << error;
    EXPECT_TRUE(Audio::DeviceOpen());
    for (const char* name : {"win", "wall_break", "glass_break", "lose", "coin", "jump"})
        EXPECT_NE(Audio::Play(*SoundBank::Find(name), 1, 1, 0, true), 0);
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(300ms);
    Audio::SetPaused(true);
    std::this_thread::sleep_for(400ms);
    Audio::SetPaused(false);
    std::this_thread::sleep_for(300ms);
    // The device is shut down before the file is read, so that nothing is still writing to it.
    Audio::Shutdown();
    SDL_setenv("SDL_AUDIODRIVER", "", 1);

    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    // About one second of playing should give some 44100 samples; less than half is accepted
    // because the device runs in real time.
    ASSERT_GT(out.size(), 20000u);
    EXPECT_LE(Peak(out), 0.93f);
    EXPECT_GT(Peak(out), 0.5f);
    // A stretch of exact silence (the pause) between sound before and sound after it.
    std::size_t run = 0, longest = 0, end = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        run = out[i] == 0.0f ? run + 1 : 0;
        if (run > longest) {
            // Only a strictly longer run replaces the best one. The index kept is that of its last
            // zero, so the run covers end - longest + 1 to end.
            longest = run;
            end = i;
        }
    }
    EXPECT_GT(longest, 44100u / 10) << "at least a tenth of a second of silence";
    float before = 0, after = 0;
    // Adding on the left avoids an unsigned underflow when the run starts at the beginning. For
    // zeros at 5 to 7, end is 7 and longest is 3, so samples 0 to 3 are searched.
    for (std::size_t i = 0; i + longest < end; ++i) before = std::max(before, std::fabs(out[i]));
    for (std::size_t i = end + 1; i < out.size(); ++i) after = std::max(after, std::fabs(out[i]));
    EXPECT_GT(before, 0.3f);
    EXPECT_GT(after, 0.3f) << "the sounds go on after the pause";
}
