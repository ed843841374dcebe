#pragma once
// The sound output: one SDL audio device, opened on the first sound of a windowed run. Headless runs
// and machines without a device stay silent; nothing fails. Voices are mixed in the device's thread.
#include "engine/audio/sound_bank.h"

namespace engine::Audio {

void SetMasterVolume(float volume);  // 0..1
float MasterVolume();

// Starts a voice after `delay` seconds; returns its id, or 0 when silent (headless, no device).
int Play(const SoundClip& clip, float volume, float pitch, float delay, bool loop);
void Stop(int voice);
bool DeviceOpen();
// Closes the device (the next sound opens it again).
void Shutdown();

}  // namespace engine::Audio
