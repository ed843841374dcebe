#pragma once
// The sound output: one SDL audio device, opened a few frames after the game's window opens (mono
// float samples at 44.1 kHz; SDL converts to whatever the hardware wants). Headless runs and machines without a
// device stay silent; nothing fails. Voices are mixed in the device's thread through a soft limiter
// (engine/audio/mixer.h); the engine's pause holds the sound.
#include <map>
#include <string>

#include "engine/audio/sound_bank.h"

namespace engine::Audio {

void SetMasterVolume(float volume);  // 0..1
float MasterVolume();

// Starts a voice after `delay` seconds; returns its id, or 0 when silent (headless, no device).
int Play(const SoundClip& clip, float volume, float pitch, float delay, bool loop);
// How many times each sound was started since the device was last shut down, silent ones
// included (headless, muted): what a script or a test checks the game's sounds by. The --state-out
// snapshot carries it under "sound".
const std::map<std::string, int>& Started();
void Stop(int voice);
// Silence while paused; playing voices wait and go on when it ends.
void SetPaused(bool paused);
bool Paused();
// Seconds of the run the sound has played for (the run's clock less the time it was paused):
// what a sound's end is measured on, with or without a device.
double Clock();

// Opens the device now; false with `error` when there is none (then every sound is silent).
bool OpenDevice(std::string* error);
bool DeviceOpen();
int DeviceRate();  // samples per second the voices are mixed at
// Closes the device and stops every voice.
void Shutdown();

}  // namespace engine::Audio
