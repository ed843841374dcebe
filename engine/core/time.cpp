/*
 * Forwards clock reads and writes to the Clock of the current world, most of whose values
 * World::Step fills in each frame; the frame limiter at the end uses no world at all.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <thread>

#include "engine/core/world.h"

namespace engine::Time {
namespace {
// With no current world, one shared fallback clock answers, so callers need no null check; values
// set on it do not carry over to a world made later.
World::Clock* C() {
    static World::Clock none;
    World* w = World::Current();
    return w ? &w->GetClock() : &none;
}
}  // namespace

float DeltaTime() { return C()->deltaTime; }
float UnscaledDeltaTime() { return C()->unscaledDeltaTime; }
float FixedDeltaTime() { return C()->fixedDeltaTime; }
float TimeSinceStart() { return float(C()->inFixedStep ? C()->fixedTime : C()->time); }
float FixedTime() { return float(C()->fixedTime); }
float UnscaledTime() { return float(C()->unscaledTime); }
float RealtimeSinceStartup() { return float(C()->realTime); }
float TimeScale() { return C()->timeScale; }
void SetTimeScale(float scale) { C()->timeScale = std::max(0.0f, scale); }
long long FrameCount() { return C()->frameCount; }
bool InFixedStep() { return C()->inFixedStep; }
int TargetFrameRate() { return C()->targetFrameRate; }
void SetTargetFrameRate(int fps) { C()->targetFrameRate = fps > 0 ? fps : 60; }

void WaitUntil(std::chrono::steady_clock::time_point target) {
    using clock = std::chrono::steady_clock;
    constexpr auto kSpin = std::chrono::microseconds(1500);
    // A target 10 ms away sleeps about 8.5 ms; a past one returns at once.
    if (target - clock::now() > kSpin) std::this_thread::sleep_until(target - kSpin);
    while (clock::now() < target) std::this_thread::yield();
}
}  // namespace engine::Time
