#pragma once
// Clocks of the running world. Inside FixedUpdate and fixed-step systems DeltaTime() is the fixed step.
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
}  // namespace engine::Time
