#pragma once
// Device defaults decided once at the first start, and the device's haptics facts.
#include "engine/core/component.h"

namespace game {

class ConfigGame : public engine::Component {
public:
    static bool HapticsSupportedIPhone6() { return false; }
    static bool HapticsSupportedIPad() { return false; }
    // Operating-system API level of the device (the "_deviceApiLevel" setting on the desktop).
    static int DeviceApiLevel();
    void Reflect(engine::Fields& f) override;

protected:
    void Awake() override;

private:
    int _deviceApiLevel = 33;  // a desktop answers as a current phone would
};

}  // namespace game
