#pragma once
// Authored game-wide settings records. The values are authored data; the defaults are those of a
// record the authors left unfilled. A few GameSettings values are patched at start from remote
// switches (gift pace, rate request level, first interstitial level).
#include <string>
#include <vector>

#include "engine/content/record.h"
#include "engine/core/math.h"

namespace game {

class GameSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;

    float _giftProgressDelta = 0;
    float _giftProgressDeltaFirst = 17.5f;
    int _maxLevelEasyBoss = 0;
    int _adsWatchLevel = 0;
    int _baseCoinFinish = 50;
    int _defaultBossCoin = 100;
    float _coeffBoss = 0.2f;
    int _startCostUpgrade = 0;
    int _coeffUpgradeCost = 0;
    int _startSecondCostUpgrade = 0;
    int _coeffSecondUpgradeCost = 0;
    float _pumpingPercentage = 0.05f;
    std::vector<engine::Vec2> _coeffAssFinishLevel;
    int _changePalitraEachLevels = 6;
    int _numberLevelRateUs = 4;
    int _defaultUnlockWell = 5;
    int _throughTheAmount = 3;
    int _maxSectorFinish = 96;
    float _stepFinishSector = 0.2f;
    int _numberLevelPrize = 8;
    int _throwLevelPrize = 6;
    int _levelOpenMeta = 2;
    // The game's page in the application store, where the rate request sends a player who rates it
    // high: kept here with the other game-wide values, not in the panel's layout.
    std::string _storeUrl;

    // Level L (completed levels after the win) is a prize level: L = P, or L > P and T != 0 and
    // (L - P) is a multiple of T.
    bool IsPrizeLevel(int level) const;
};

// The ordered level pool: asset paths of level templates.
class LevelSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;  // "levels"
    std::vector<std::string> levels;
};

class ObstacleGirlsSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;  // "_duration"
    float _duration = 5;  // run duration of a punching rival, seconds
};

}  // namespace game
