/*
 * Binds the fields of the settings records to their keys in the authored data and decides which
 * levels give a prize. The keys must match the data, whatever the members are called.
 */
#include "game/core/game_settings.h"

#include "engine/content/registry.h"

namespace game {

ENGINE_REGISTER_RECORD(GameSettings);
ENGINE_REGISTER_RECORD(LevelSettings);
ENGINE_REGISTER_RECORD(ObstacleGirlsSettings);

void GameSettings::Reflect(engine::Fields& f) {
    f("_giftProgressDelta", _giftProgressDelta)("_giftProgressDeltaFirst", _giftProgressDeltaFirst)(
        "_maxLevelEasyBoss", _maxLevelEasyBoss)("_adsWatchLevel", _adsWatchLevel)("_baseCoinFinish", _baseCoinFinish)(
        "_defaultBossCoin", _defaultBossCoin)("_coeffBoss", _coeffBoss)("_startCostUpgrade", _startCostUpgrade)(
        "_coeffUpgradeCost", _coeffUpgradeCost)("_startSecondCostUpgrade", _startSecondCostUpgrade)(
        "_coeffSecondUpgradeCost", _coeffSecondUpgradeCost)("_pumpingPercentage", _pumpingPercentage)(
        "_coeffAssFinishLevel", _coeffAssFinishLevel)("_changePalitraEachLevels", _changePalitraEachLevels)(
        "_numberLevelRateUs", _numberLevelRateUs)("_defaultUnlockWell", _defaultUnlockWell)(
        "_throughTheAmount", _throughTheAmount)("_maxSectorFinish", _maxSectorFinish)(
        "_stepFinishSector", _stepFinishSector)("_numberLevelPrize", _numberLevelPrize)(
        "_throwLevelPrize", _throwLevelPrize)("_levelOpenMeta", _levelOpenMeta)("_storeUrl", _storeUrl);
}

// With the default values 8 and 6, levels 8, 14 and 20 are prize levels; level 12 is not, as 4 is
// no multiple of 6.
bool GameSettings::IsPrizeLevel(int level) const {
    const int p = _numberLevelPrize, t = _throwLevelPrize;
    if (level == p) return true;
    // The order matters: t is tested before the remainder, since dividing by zero is undefined,
    // and a t of 0 leaves p as the one prize level. Without level > p, level 2 would pass too,
    // because -6 % 6 is 0.
    return level > p && t != 0 && (level - p) % t == 0;
}

void LevelSettings::Reflect(engine::Fields& f) { f("levels", levels); }

void ObstacleGirlsSettings::Reflect(engine::Fields& f) { f("_duration", _duration); }

}  // namespace game
