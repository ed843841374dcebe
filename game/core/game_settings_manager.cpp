#include "game/core/game_settings_manager.h"

#include <charconv>

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "game/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameSettingsManager);

namespace {
engine::Ref<GameSettingsManager>& Registered() {
    static engine::Ref<GameSettingsManager> instance;
    return instance;
}
}  // namespace

void GameSettingsManager::Reflect(engine::Fields& f) {
    f("_obstacleGirlsSettings", _obstacleGirlsSettings)("_gameSettings", _gameSettings)(
        "_levelSettings", _levelSettings)("_isDebug", _isDebug);
}

GameSettingsManager* GameSettingsManager::Instance() {
    if (!Registered())
        if (engine::World* w = engine::World::Current()) Registered().Reset(w->FindObjectOfType<GameSettingsManager>());
    return Registered().Get();
}

int GameSettingsManager::ParseRateUs(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return 3;
    return value;
}

void GameSettingsManager::Awake() {
    Registered().Reset(this);
    if (_gameSettings) _gameSettings->_adsWatchLevel = Saves::GetNumberInterstitialLevel();
}

void GameSettingsManager::Start() {
    Saves::ValueRateUs().OnChanged.Subscribe(this, &GameSettingsManager::ApplyRateUs);
    _subscribed = true;
    ApplyRateUs(Saves::ValueRateUs().Value());
}

void GameSettingsManager::OnDestroy() {
    if (_subscribed) Saves::ValueRateUs().OnChanged.Unsubscribe(this, &GameSettingsManager::ApplyRateUs);
    if (Registered().Get() == this) Registered().Reset();
}

void GameSettingsManager::ApplyRateUs(const std::string& value) {
    if (_gameSettings) _gameSettings->_numberLevelRateUs = ParseRateUs(value);
}

}  // namespace game
