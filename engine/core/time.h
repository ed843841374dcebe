#pragma once
// Clocks of the running world. Inside FixedUpdate and fixed-step systems DeltaTime() is the fixed step.
#include <chrono>

namespace engine::Time {
float DeltaTime();            // scaled frame delta, or the fixed step during fixed steps
float UnscaledDeltaTime();
float FixedDeltaTime();       // 0.02 s
float TimeSinceStart();       // game clock: sum of scaled deltas ("time")
float FixedTime();            // game clock at the current fixed step
float UnscaledTime();         // sum of unscaled deltas
float RealtimeSinceStartup(); // wall clock in a window; the virtual clock when headless
float TimeScale();
void SetTimeScale(float scale);  // 0 stops fixed steps and scaled timers
long long FrameCount();
bool InFixedStep();
int TargetFrameRate();
void SetTargetFrameRate(int fps);
// Returns at `target` (the start of the next frame of a real-time loop). A plain sleep wakes up as
// late as the scheduler pleases, on a busy machine often a millisecond or more, which at 144 frames
// a second makes frames uneven; so it sleeps most of the way and yields through the rest.
void WaitUntil(std::chrono::steady_clock::time_point target);
}  // namespace engine::Time
