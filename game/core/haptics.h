#pragma once
// The platform's haptics: play one of eight kinds, and the device's operating-system API level.
// Desktop and headless runs have no haptic device, so the default does nothing; a device port (or a
// test) installs its own IHaptics.
#include "engine/content/enum.h"

namespace game {

ENGINE_ENUM(HapticTypes,
            Selection = 0, Success = 1, Warning = 2, Failure = 3, LightImpact = 4, MediumImpact = 5,
            HeavyImpact = 6, None = 7)

class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void Play(HapticTypes type) = 0;
};

namespace Haptics {
void Play(HapticTypes type);
// Installs the device (null restores the silent default); the caller keeps it alive.
void SetDevice(IHaptics* device);
// The operating system's API level; a setting of the port, 0 when unknown (desktop).
int ApiLevel();
void SetApiLevel(int level);
}  // namespace Haptics

}  // namespace game
