#pragma once
// The one global generator (xoshiro256**, seeded with splitmix64), reproducible across runs and builds.
#include <cstdint>

#include "engine/core/math.h"

namespace engine::Random {
void Seed(std::uint64_t seed);
std::uint64_t Next();
// Integers: min inclusive, max exclusive (min when max <= min).
int Range(int minInclusive, int maxExclusive);
// Floats: both ends included.
float Range(float minInclusive, float maxInclusive);
float Value();  // 0..1, both included
Vec2 InsideUnitCircle();
Vec3 InsideUnitSphere();
Vec3 OnUnitSphere();
}  // namespace engine::Random
