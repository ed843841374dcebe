#pragma once
// Holds the authored game-wide settings of the game scene and patches the values that remote
// switches decide (first interstitial level, rate request level).
#include <memory>
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "game/core/game_settings.h"

namespace game {

// Instance(): the registered manager (the newest), else the one found in the scene.
class GameSettingsManager : public engine::Component,
                            public engine::SceneSingleton<GameSettingsManager, engine::SingletonLookup::FindInScene> {
public:
    // "_obstacleGirlsSettings", "_gameSettings", "_levelSettings", "_isDebug"
    void Reflect(engine::Fields& f) override;

    GameSettings* GetGameSettings() const { return _gameSettings.get(); }
    const LevelSettings* GetLevelSettings() const { return _levelSettings.get(); }
    void SetLevelSettings(std::shared_ptr<const LevelSettings> s) { _levelSettings = std::move(s); }
    const ObstacleGirlsSettings* GetObstacleGirlsSettings() const { return _obstacleGirlsSettings.get(); }
    void SetObstacleGirlsSettings(std::shared_ptr<const ObstacleGirlsSettings> s) {
        _obstacleGirlsSettings = std::move(s);
    }

    // The game settings of the scene's manager, or a record with the authored defaults when there is
    // no manager (or it has none).
    static const GameSettings& CurrentGameSettings();

    // Decimal integer text, else 3.
    static int ParseRateUs(const std::string& text);

protected:
    void Awake() override;
    void Start() override;

private:
    void ApplyRateUs(const std::string& value);

    std::shared_ptr<const ObstacleGirlsSettings> _obstacleGirlsSettings;
    std::shared_ptr<GameSettings> _gameSettings;
    std::shared_ptr<const LevelSettings> _levelSettings;
    bool _isDebug = false;
};

}  // namespace game
