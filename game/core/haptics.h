#pragma once
// The platform's haptics: play one of eight kinds, and the device's operating-system API level.
// The default device rumbles a connected game controller (nothing headless or without one); a test
// or another port installs its own IHaptics.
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
// Installs the device (null restores the controller rumble); the caller keeps it alive.
void SetDevice(IHaptics* device);
// The operating system's API level; set from ConfigGame's setting, 0 before that.
int ApiLevel();
void SetApiLevel(int level);
}  // namespace Haptics

}  // namespace game
