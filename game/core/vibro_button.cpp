/*
 * Binds the generic preference switch to the saved vibration setting, by reference.
 */
#include "game/core/vibro_button.h"

#include "engine/content/registry.h"
#include "game/core/saves/saves.h"

namespace game {

PrefsInt& VibroButton::Setting() const { return Saves::VibrationSetting(); }

ENGINE_REGISTER_COMPONENT(VibroButton);

}  // namespace game
