#include "game/core/haptics.h"

#include "engine/input/rumble.h"

namespace game::Haptics {

namespace {
// The desktop's device: each kind as a short rumble of a connected game controller.
class ControllerRumble : public IHaptics {
public:
    void Play(HapticTypes type) override {
        struct Pattern {
            float low, high;
            int ms;
        };
        static const Pattern patterns[] = {
            {0.10f, 0.20f, 20},   // Selection
            {0.30f, 0.60f, 120},  // Success
            {0.50f, 0.50f, 150},  // Warning
            {0.80f, 0.60f, 250},  // Failure
            {0.20f, 0.30f, 40},   // LightImpact
            {0.45f, 0.50f, 60},   // MediumImpact
            {0.90f, 0.80f, 90},   // HeavyImpact
        };
        int i = static_cast<int>(type);
        if (i < 0 || i >= 7) return;
        engine::Rumble::Play(patterns[i].low, patterns[i].high, patterns[i].ms);
    }
};

ControllerRumble controllerRumble;
IHaptics* device = &controllerRumble;
int apiLevel = 0;
}  // namespace

void Play(HapticTypes type) {
    if (device && type != HapticTypes::None) device->Play(type);
}

void SetDevice(IHaptics* d) { device = d ? d : &controllerRumble; }

int ApiLevel() { return apiLevel; }

void SetApiLevel(int level) { apiLevel = level; }

}  // namespace game::Haptics
