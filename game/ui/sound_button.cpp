/*
 * Connects the shared switch behaviour to the stored sound setting through one override.
 */
#include "game/ui/sound_button.h"

#include "engine/content/registry.h"
#include "game/core/saves/saves.h"

namespace game {

PrefsInt& SoundButton::Setting() const { return Saves::SoundSetting(); }

ENGINE_REGISTER_COMPONENT(SoundButton);

}  // namespace game
