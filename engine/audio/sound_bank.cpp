#include "engine/audio/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace engine {

namespace {
constexpr int kRate = 44100;
constexpr float TAU = 6.28318530718f;

// A small deterministic noise source (the global generator stays untouched by sound).
struct Noise {
    unsigned state = 0x9e3779b9u;
    float filter = 0;  // state of a one-pole filter over the noise
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

using Synth = float (*)(float t, float length, Noise& n);

SoundClip Make(const char* name, float length, Synth f) {
    SoundClip c;
    c.name = name;
    c.sampleRate = kRate;
    Noise noise;
    int count = int(length * kRate);
    c.samples.resize(count);
    float peak = 0;
    for (int i = 0; i < count; ++i) {
        c.samples[i] = f(float(i) / kRate, length, noise);
        peak = std::max(peak, std::fabs(c.samples[i]));
    }
    // Every sound peaks at the same level, so one volume fits all.
    if (peak > 0)
        for (float& s : c.samples) s *= 0.9f / peak;
    return c;
}

float Click(float t, float, Noise& n) { return std::exp(-t * 900) * (0.6f * n.Next() + 0.6f * std::sin(TAU * 2000 * t)); }

float Pop(float t, float, Noise&) {
    float freq = 300 + 900 * std::exp(-t * 40);  // a quick upward "plop" sweep reads as a pop
    return 0.8f * std::exp(-t * 30) * std::sin(TAU * freq * t);
}

float Coin(float t, float, Noise&) {
    float freq = t < 0.07f ? 988 : 1319;  // B5 then E6
    return 0.45f * std::exp(-t * 6) * (std::sin(TAU * freq * t) + 0.3f * std::sin(TAU * 2 * freq * t));
}

float Whoosh(float t, float length, Noise& n) {
    float env = std::sin(3.14159f * t / length);
    float cutoff = 0.05f + 0.25f * env;  // the band opens and closes like air passing by
    n.filter += (n.Next() - n.filter) * cutoff;
    return 1.4f * env * env * n.filter;
}

float Hit(float t, float, Noise& n) {
    float body = std::sin(TAU * (90 + 60 * std::exp(-t * 25)) * t) * std::exp(-t * 14);
    return 0.9f * body + 0.4f * n.Next() * std::exp(-t * 60);
}

const std::map<std::string, SoundClip>& Bank() {
    static const std::map<std::string, SoundClip> bank = [] {
        std::map<std::string, SoundClip> b;
        b.emplace("click", Make("click", 0.04f, Click));
        b.emplace("pop", Make("pop", 0.18f, Pop));
        b.emplace("coin", Make("coin", 0.45f, Coin));
        b.emplace("whoosh", Make("whoosh", 0.45f, Whoosh));
        b.emplace("hit", Make("hit", 0.35f, Hit));
        return b;
    }();
    return bank;
}
}  // namespace

namespace SoundBank {
const SoundClip* Find(const std::string& name) {
    auto it = Bank().find(name);
    return it == Bank().end() ? nullptr : &it->second;
}

std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (auto& [name, clip] : Bank()) v.push_back(name);
    return v;
}
}  // namespace SoundBank

}  // namespace engine
