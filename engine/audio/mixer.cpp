/*
 * Adds the voices, resampled to the output rate, into one mono buffer and limits the sum. Play
 * works out a voice's step once; Mix then advances its delay and position and drops it when
 * finished. The limiter's gain and ring buffers carry over between calls. Nothing here locks, so
 * callers must keep calls from overlapping, and clips must outlive their voices.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace engine {

// recover_ is the share of the gap to full gain closed per sample; after releaseSeconds about 37%
// of the gap is left.
SoftLimiter::SoftLimiter(int sampleRate, float ceiling, float releaseSeconds)
    : ceiling_(ceiling), recover_(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 0.001f) * float(sampleRate)))) {
    std::fill(std::begin(needed_), std::end(needed_), 1.0f);
}

void SoftLimiter::Process(float* samples, int count) {
    constexpr int size = LookAhead + 1;
    for (int i = 0; i < count; ++i) {
        float x = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        float a = std::fabs(x);
        delayed_[head_] = x;
        needed_[head_] = a > ceiling_ ? ceiling_ / a : 1.0f;
        head_ = (head_ + 1) % size;
        // head_ is now the oldest sample, the one leaving; j counts how many samples after it.
        float g = gain_ + (1.0f - gain_) * recover_;
        // Lowest gain wins. For a newest sample needing 0.5 at gain 1, j is 64 and the first step
        // is 0.5 / 65; the divisor shrinks by one per sample, so 0.5 is reached just as it leaves.
        for (int j = 0; j < size; ++j) {
            float n = needed_[(head_ + j) % size];
            if (n < gain_) g = std::min(g, gain_ + (n - gain_) / float(j + 1));  // there in time, gliding
        }
        gain_ = g;
        samples[i] = delayed_[head_] * gain_;
    }
}

Mixer::Mixer(int sampleRate) : rate_(sampleRate), limiter_(sampleRate) {}

int Mixer::Play(const SoundClip& clip, float volume, float pitch, float delay, bool loop) {
    Voice v{nextId_++, &clip, 0.0, double(std::max(pitch, 0.01f)) * clip.sampleRate / rate_,
            (long long)(std::max(delay, 0.0f) * float(rate_)), std::max(volume, 0.0f), loop};
    if (nextId_ <= 0) nextId_ = 1;
    voices_.push_back(v);
    return v.id;
}

void Mixer::Stop(int voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::StopAll() { voices_.clear(); }

bool Mixer::Playing(int voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    if (paused_) return;
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->samples;
        const double n = double(s.size());
        for (int i = 0; i < frames; ++i) {
            // Counted per output sample, so a voice can start in the middle of a buffer.
            if (v.delay > 0) {
                --v.delay;
                continue;
            }
            if (v.position >= n) {
                if (!v.loop || n == 0) break;
                // Keeps the fraction and copes with steps longer than the clip: 250.5 in 100
                // samples becomes 50.5.
                v.position -= n * std::floor(v.position / n);
            }
            // Linear interpolation between neighbouring samples: pitched voices stay smooth.
            auto k = static_cast<std::size_t>(v.position);
            float frac = float(v.position - double(k));
            // A loop blends its last sample into its first; otherwise the end blends into silence.
            float next = k + 1 < s.size() ? s[k + 1] : (v.loop ? s[0] : 0.0f);
            out[i] += (s[k] + (next - s[k]) * frac) * v.volume * master_;
            v.position += v.step;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.delay <= 0 && v.position >= double(v.clip->samples.size()); });
    limiter_.Process(out, frames);
}

}  // namespace engine
