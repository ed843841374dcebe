/*
 * Produces random numbers from one global four-word state that Seed fills and Next advances. The
 * other functions draw from Next, so each call shifts the sequence for later callers. The state
 * has no lock.
 */
#include "engine/core/random.h"

namespace engine::Random {
namespace {
std::uint64_t g_state[4];

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct AutoSeed {
    // Seeds at static initialisation, since the generator would return nothing but zeros from an
    // all-zero state.
    AutoSeed() { Seed(0x5EEDull); }
} g_autoSeed;
}  // namespace

void Seed(std::uint64_t seed) {
    for (auto& s : g_state) s = SplitMix(seed);
}

std::uint64_t Next() {
    auto* s = g_state;
    std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits because the span of two ints can overflow int.
    std::uint64_t span = std::uint64_t(std::int64_t(maxExclusive) - std::int64_t(minInclusive));
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    // The limit is a multiple of span, so the remainder has no bias; for span 10 just the top few
    // values are redrawn.
    do r = Next();
    while (r >= limit);
    return int(std::int64_t(minInclusive) + std::int64_t(r % span));
}

float Value() {
    // 24 random bits over 2^24 - 1 steps: 0 and 1 are both reachable.
    return float(Next() >> 40) / float((1u << 24) - 1);
}

float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

Vec2 InsideUnitCircle() {
    // Drawing from the square and rejecting the corners keeps the density even; about 79% of draws
    // pass.
    for (;;) {
        Vec2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Vec3 InsideUnitSphere() {
    for (;;) {
        Vec3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(v, v) <= 1.0f) return v;
    }
}

Vec3 OnUnitSphere() {
    for (;;) {
        Vec3 v = InsideUnitSphere();
        float l = glm::length(v);
        // Redraws points too near the centre to give an accurate direction.
        if (l > 1e-4f) return v / l;
    }
}
}  // namespace engine::Random
