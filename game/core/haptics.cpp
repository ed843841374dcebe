#include "game/core/haptics.h"

namespace game::Haptics {

namespace {
IHaptics* device = nullptr;
int apiLevel = 0;
}  // namespace

void Play(HapticTypes type) {
    if (device && type != HapticTypes::None) device->Play(type);
}

void SetDevice(IHaptics* d) { device = d; }

int ApiLevel() { return apiLevel; }

void SetApiLevel(int level) { apiLevel = level; }

}  // namespace game::Haptics
