#pragma once
// Mixes the playing voices into one mono stream. It knows nothing of devices: the audio device calls
// Mix from its thread (under its lock), tests call it directly. The sum goes through a soft limiter,
// so many loud sounds at once get quieter instead of clipping; while paused the output is silence
// and voices (and their start delays) wait where they are.
#include <vector>

#include "engine/audio/sound_bank.h"

namespace engine {

// Keeps every sample within `ceiling` without flattening peaks: the signal is delayed by a short
// look-ahead, and the gain glides down in time for each loud sample before it leaves, then recovers
// over `release` seconds. Loud moments are turned down whole instead of being clipped.
class SoftLimiter {
public:
    static constexpr int LookAhead = 64;  // samples (1.5 ms at 44.1 kHz)
    explicit SoftLimiter(int sampleRate, float ceiling = 0.92f, float releaseSeconds = 0.25f);
    void Process(float* samples, int count);
    float Gain() const { return gain_; }

private:
    float ceiling_, recover_;
    float gain_ = 1;
    // Ring buffers of the delayed samples and the gain each one needs.
    float delayed_[LookAhead + 1] = {};
    float needed_[LookAhead + 1] = {};
    int head_ = 0;
};

class Mixer {
public:
    explicit Mixer(int sampleRate = 44100);
    int SampleRate() const { return rate_; }

    // Starts a voice after `delay` seconds; returns its id (never 0).
    int Play(const SoundClip& clip, float volume, float pitch, float delay, bool loop);
    void Stop(int voice);
    void StopAll();
    bool Playing(int voice) const;
    std::size_t VoiceCount() const { return voices_.size(); }

    void SetMasterVolume(float volume) { master_ = volume; }
    void SetPaused(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }

    void Mix(float* out, int frames);

private:
    struct Voice {
        int id;
        const SoundClip* clip;
        double position;  // in clip samples
        double step;      // clip samples per output sample
        long long delay;  // output samples before it starts
        float volume;
        bool loop;
    };
    int rate_;
    std::vector<Voice> voices_;
    int nextId_ = 1;
    float master_ = 1;
    bool paused_ = false;
    SoftLimiter limiter_;
};

}  // namespace engine
