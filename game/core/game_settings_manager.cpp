/*
 * Publishes the scene's settings and patches two of them from saved values. Awake claims the
 * instance and sets the interstitial level; Start applies the rate request level and listens for
 * its later changes. The patches change the shared GameSettings record in place, so all its
 * holders see them.
 */
#include "game/core/game_settings_manager.h"

#include <charconv>

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameSettingsManager);

void GameSettingsManager::Reflect(engine::Fields& f) {
    f("_obstacleGirlsSettings", _obstacleGirlsSettings)("_gameSettings", _gameSettings)(
        "_levelSettings", _levelSettings)("_isDebug", _isDebug);
}

const GameSettings& GameSettingsManager::CurrentGameSettings() {
    // Static because a reference to it is returned.
    static const GameSettings defaults;
    const GameSettingsManager* manager = Instance();
    const GameSettings* s = manager ? manager->GetGameSettings() : nullptr;
    return s ? *s : defaults;
}

int GameSettingsManager::ParseRateUs(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "7" and "-2" parse, while "4x", " 4", "+4", an empty text
    // and a number too large for int give 3.
    if (ec != std::errc() || ptr != end || text.empty()) return 3;
    return value;
}

void GameSettingsManager::Awake() {
    ClaimInstance(this, Claim::TakeOver);
    if (_gameSettings) _gameSettings->_adsWatchLevel = Saves::GetNumberInterstitialLevel();
}

void GameSettingsManager::Start() {
    Listen(Saves::ValueRateUs().OnChanged, &GameSettingsManager::ApplyRateUs);
    // OnChanged reports later changes, so the present value is applied by hand.
    ApplyRateUs(Saves::ValueRateUs().Value());
}

void GameSettingsManager::ApplyRateUs(const std::string& value) {
    if (_gameSettings) _gameSettings->_numberLevelRateUs = ParseRateUs(value);
}

}  // namespace game
