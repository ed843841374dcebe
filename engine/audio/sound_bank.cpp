#include "engine/audio/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace engine {

namespace {
constexpr int kRate = 44100;
constexpr float TAU = 6.28318530718f;

// A small deterministic noise source (the global generator stays untouched by sound).
struct Noise {
    unsigned state = 0x9e3779b9u;
    float filter = 0, filter2 = 0;  // one-pole filter states over the noise
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
    // Noise through a one-pole low-pass with coefficient k (0..1: darker..brighter).
    float Low(float k) {
        filter += (Next() - filter) * k;
        return filter;
    }
    // The same noise with its low end taken out: hiss, crackle, shards.
    float High(float k) {
        float n = Next();
        filter2 += (n - filter2) * k;
        return n - filter2;
    }
};

// A tone whose frequency changes over time: the phase is carried so sweeps stay smooth.
struct Tone {
    float phase = 0;
    float Sine(float freq) {
        phase += TAU * freq / float(kRate);
        if (phase > TAU) phase -= TAU;
        return std::sin(phase);
    }
    // A rounder square (odd harmonics, softened): buzzy without harshness.
    float Soft(float freq) { return std::tanh(3.0f * Sine(freq)); }
    // Triangle-like (a few odd harmonics): a mellow chime.
    float Chime(float freq) {
        float s = Sine(freq);
        return s + 0.2f * std::sin(3 * phase) + 0.08f * std::sin(5 * phase);
    }
};

float Decay(float t, float rate) { return std::exp(-t * rate); }
// A quick fade in and out so a sound never starts or ends with a click.
float Edges(float t, float length) { return std::min({1.0f, t / 0.003f, (length - t) / 0.01f}); }

struct Voice {
    Noise noise, grit{0x2545f491u};
    Tone a, b;
};

using Synth = float (*)(float t, float length, Voice& v);

SoundClip Make(const char* name, float length, Synth f) {
    SoundClip c;
    c.name = name;
    c.sampleRate = kRate;
    Voice v;
    int count = int(length * kRate);
    c.samples.resize(static_cast<std::size_t>(count));
    float peak = 0;
    for (int i = 0; i < count; ++i) {
        float t = float(i) / kRate;
        float s = f(t, length, v) * std::max(0.0f, Edges(t, length));
        c.samples[static_cast<std::size_t>(i)] = s;
        peak = std::max(peak, std::fabs(s));
    }
    // Every sound peaks at the same level, so one volume fits all.
    if (peak > 0)
        for (float& s : c.samples) s *= 0.9f / peak;
    return c;
}

float Click(float t, float, Voice& v) { return Decay(t, 900) * (0.6f * v.noise.Next() + 0.6f * v.a.Sine(2000)); }

float Pop(float t, float, Voice& v) {
    float freq = 300 + 900 * Decay(t, 40);  // a quick upward "plop" sweep reads as a pop
    return 0.8f * Decay(t, 30) * v.a.Sine(freq);
}

float Coin(float t, float, Voice& v) {
    float freq = t < 0.07f ? 988 : 1319;  // B5 then E6
    return 0.45f * Decay(t, 6) * (v.a.Sine(freq) + 0.3f * v.b.Sine(2 * freq));
}

float Whoosh(float t, float length, Voice& v) {
    float env = std::sin(3.14159f * t / length);
    float cutoff = 0.05f + 0.25f * env;  // the band opens and closes like air passing by
    return 1.4f * env * env * v.noise.Low(cutoff);
}

float Hit(float t, float, Voice& v) {
    float body = v.a.Sine(90 + 60 * Decay(t, 25)) * Decay(t, 14);
    return 0.9f * body + 0.4f * v.noise.Next() * Decay(t, 60);
}

// Two bites and a swallow: rising plops with a little crunch.
float Eat(float t, float, Voice& v) {
    float s = 0;
    for (float start : {0.0f, 0.09f}) {
        float u = t - start;
        if (u < 0) continue;
        float f = (start == 0 ? 380 : 480) + 700 * Decay(u, 35);
        s += Decay(u, 22) * (start == 0 ? v.a.Sine(f) : v.b.Sine(f));
    }
    float crunch = v.noise.High(0.2f) * (Decay(t, 45) + 0.6f * Decay(std::max(0.0f, t - 0.09f), 45) * (t > 0.09f));
    return 0.8f * s + 0.35f * crunch;
}

// A sagging, wobbling "bleh" for food that shrinks her.
float EatBad(float t, float length, Voice& v) {
    float f = 320 * std::pow(0.42f, t / length) * (1 + 0.05f * std::sin(TAU * 11 * t));
    return 0.7f * v.a.Soft(f) * Decay(t, 3.5f) + 0.15f * v.noise.Low(0.1f) * Decay(t, 20);
}

// Shards: a bright crack, then tinkles at scattered high pitches.
float GlassBreak(float t, float, Voice& v) {
    float crack = v.noise.High(0.5f) * Decay(t, 28);
    static const float pitches[] = {2650, 3320, 4180, 5230, 3710, 6010, 2930};
    float tinkle = 0;
    for (int k = 0; k < 7; ++k) {
        float start = 0.02f + 0.055f * float(k);
        float u = t - start;
        if (u < 0) continue;
        tinkle += std::sin(TAU * pitches[k] * u) * Decay(u, 18 + 3 * float(k));
    }
    return 0.9f * crack + 0.3f * tinkle;
}

// Bricks giving way: a deep thump, a rumble and falling rubble.
float WallBreak(float t, float, Voice& v) {
    float thump = v.a.Sine(55 + 50 * Decay(t, 18)) * Decay(t, 9);
    float rumble = v.noise.Low(0.04f) * Decay(t, 4) * 3.0f;
    float pieces = 0;
    for (int k = 0; k < 6; ++k) {
        float u = t - (0.08f + 0.07f * float(k));
        if (u >= 0) pieces += Decay(u, 40);
    }
    return 0.9f * thump + 0.5f * rumble + 0.5f * pieces * v.grit.Low(0.25f);
}

// Up she goes: a springy rising sweep.
float Jump(float t, float length, Voice& v) {
    float f = 260 + 520 * (t / length) + 25 * std::sin(TAU * 18 * t);
    return 0.7f * v.a.Sine(f) * Decay(t, 5) + 0.15f * v.b.Sine(2 * f) * Decay(t, 9);
}

// Feet on the ground: a short soft thud.
float Land(float t, float, Voice& v) {
    return 0.9f * v.a.Sine(70 + 90 * Decay(t, 30)) * Decay(t, 22) + 0.3f * v.noise.Low(0.15f) * Decay(t, 35);
}

// An interface tap: a round, short blip.
float Button(float t, float, Voice& v) {
    return Decay(t, 45) * (0.7f * v.a.Sine(880) + 0.25f * v.b.Sine(1760)) + 0.2f * v.noise.Next() * Decay(t, 400);
}

// A bright rising jingle: C5 E5 G5, then C6 held with a shimmer.
float Win(float t, float, Voice& v) {
    static const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    int k = std::min(3, int(t / 0.11f));
    float u = t - 0.11f * float(k);
    float env = k < 3 ? Decay(u, 9) : Decay(u, 2.6f) * (1 + 0.1f * std::sin(TAU * 6 * u));
    return 0.6f * env * v.a.Chime(notes[k]) + 0.15f * env * v.b.Sine(notes[k] * 2);
}

// A slow falling "wah-wah": G4, E-flat 4, C4, the last sagging.
float Lose(float t, float, Voice& v) {
    static const float notes[] = {392.0f, 311.13f, 261.63f};
    int k = std::min(2, int(t / 0.28f));
    float u = t - 0.28f * float(k);
    float f = notes[k] * (k == 2 ? std::pow(0.85f, u / 0.5f) : 1.0f);
    float wah = 0.6f + 0.4f * std::sin(TAU * 3.5f * u - 1.5f);
    float env = k < 2 ? std::min(1.0f, u / 0.03f) * Decay(u, 4) : std::min(1.0f, u / 0.03f) * Decay(u, 1.6f);
    return 0.65f * env * wah * v.a.Soft(f);
}

// Each clip is synthesised when first asked for: a run (a headless one above all) plays a few.
struct Entry {
    float length;
    Synth synth;
    std::unique_ptr<SoundClip> clip;
};

std::map<std::string, Entry>& Bank() {
    static std::map<std::string, Entry> bank = [] {
        std::map<std::string, Entry> b;
        auto add = [&](const char* name, float length, Synth f) { b.emplace(name, Entry{length, f, nullptr}); };
        add("click", 0.04f, Click);
        add("pop", 0.18f, Pop);
        add("coin", 0.45f, Coin);
        add("whoosh", 0.45f, Whoosh);
        add("hit", 0.35f, Hit);
        add("eat", 0.26f, Eat);
        add("eat_bad", 0.45f, EatBad);
        add("glass_break", 0.7f, GlassBreak);
        add("wall_break", 0.8f, WallBreak);
        add("jump", 0.3f, Jump);
        add("land", 0.16f, Land);
        add("button", 0.09f, Button);
        add("win", 1.1f, Win);
        add("lose", 1.3f, Lose);
        return b;
    }();
    return bank;
}
std::mutex bankMutex;
}  // namespace

namespace SoundBank {
const SoundClip* Find(const std::string& name) {
    std::lock_guard lock(bankMutex);
    auto it = Bank().find(name);
    if (it == Bank().end()) return nullptr;
    Entry& e = it->second;
    if (!e.clip) e.clip = std::make_unique<SoundClip>(Make(it->first.c_str(), e.length, e.synth));
    return e.clip.get();
}

bool Has(const std::string& name) {
    std::lock_guard lock(bankMutex);
    return Bank().contains(name);
}

std::vector<std::string> Names() {
    std::lock_guard lock(bankMutex);
    std::vector<std::string> v;
    for (auto& [name, entry] : Bank()) v.push_back(name);
    return v;
}
}  // namespace SoundBank

}  // namespace engine
