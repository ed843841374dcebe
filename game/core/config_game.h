#pragma once
// Device defaults decided once at the first start, and the device's haptics facts.
#include "engine/core/component.h"

namespace game {

class ConfigGame : public engine::Component {
public:
    static bool HapticsSupportedIPhone6() { return false; }
    static bool HapticsSupportedIPad() { return false; }
    // Operating-system API level of the device; a desktop answers as a current phone would.
    static int DeviceApiLevel() { return 33; }

protected:
    void Awake() override;
};

}  // namespace game
