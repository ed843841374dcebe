#pragma once
// The vibration switch of the settings screen: shows _on or _off after Saves.VibrationSetting, and
// a click on the Button of its entity flips the setting (stored at once).
#include "game/core/prefs_switch.h"

namespace game {

class VibroButton : public PrefsSwitch {
protected:
    PrefsInt& Setting() const override;
};

}  // namespace game
