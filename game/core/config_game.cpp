/*
 * Passes the authored API level to Haptics and, on the first vibration setup at level 25 or below,
 * stores vibration as off.
 */
#include "game/core/config_game.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "game/core/haptics.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ConfigGame);

namespace {
constexpr int kLastApiLevelWithoutDefaultVibration = 25;
}  // namespace

int ConfigGame::DeviceApiLevel() { return Haptics::ApiLevel(); }

void ConfigGame::Reflect(engine::Fields& f) { f("_deviceApiLevel", _deviceApiLevel); }

void ConfigGame::Awake() {
    // Has to come first: the check below gets the level back through Haptics, not from the field.
    Haptics::SetApiLevel(_deviceApiLevel);
    // Old devices buzz badly: vibration starts off there.
    if (Saves::IsFirstVibrationInit() && DeviceApiLevel() <= kLastApiLevelWithoutDefaultVibration)
        Saves::VibrationSetting().SetValue(0);
}

}  // namespace game
