#include "game/core/config_game.h"

#include "engine/content/registry.h"
#include "game/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ConfigGame);

namespace {
constexpr int kLastApiLevelWithoutDefaultVibration = 25;
}  // namespace

void ConfigGame::Awake() {
    // Old devices buzz badly: vibration starts off there.
    if (Saves::IsFirstVibrationInit() && DeviceApiLevel() <= kLastApiLevelWithoutDefaultVibration)
        Saves::VibrationSetting().SetValue(0);
}

}  // namespace game
