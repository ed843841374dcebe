#pragma once
// Vibration on the desktop: a rumble on the first connected game controller. Headless runs and
// machines without a controller do nothing.
namespace engine::Rumble {
// Strengths 0..1 for the low- and high-frequency motors. False when nothing could rumble.
bool Play(float lowStrength, float highStrength, int milliseconds);
}  // namespace engine::Rumble
