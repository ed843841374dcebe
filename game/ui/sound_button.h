#pragma once
// The sound switch of the settings: shows _on or _off after Saves.SoundSetting, and a click on the
// Button of its entity flips the setting (stored at once; the game's sounds follow it, GameSounds).
#include "game/core/prefs_switch.h"

namespace game {

class SoundButton : public PrefsSwitch {
protected:
    PrefsInt& Setting() const override;
};

}  // namespace game
