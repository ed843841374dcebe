#pragma once
// Holds the authored game-wide settings of the game scene and patches the values that remote
// switches decide (first interstitial level, rate request level).
#include <memory>
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "game/core/game_settings.h"

namespace game {

class GameSettingsManager : public engine::Component {
public:
    // "_obstacleGirlsSettings", "_gameSettings", "_levelSettings", "_isDebug"
    void Reflect(engine::Fields& f) override;

    // The registered manager, else the one found in the scene (cached).
    static GameSettingsManager* Instance();

    GameSettings* GetGameSettings() const { return _gameSettings.get(); }
    const LevelSettings* GetLevelSettings() const { return _levelSettings.get(); }
    void SetLevelSettings(std::shared_ptr<const LevelSettings> s) { _levelSettings = std::move(s); }
    const ObstacleGirlsSettings* GetObstacleGirlsSettings() const { return _obstacleGirlsSettings.get(); }
    void SetObstacleGirlsSettings(std::shared_ptr<const ObstacleGirlsSettings> s) {
        _obstacleGirlsSettings = std::move(s);
    }

    // Decimal integer text, else 3.
    static int ParseRateUs(const std::string& text);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ApplyRateUs(const std::string& value);

    std::shared_ptr<const ObstacleGirlsSettings> _obstacleGirlsSettings;
    std::shared_ptr<GameSettings> _gameSettings;
    std::shared_ptr<const LevelSettings> _levelSettings;
    bool _isDebug = false;
    bool _subscribed = false;
};

}  // namespace game
