#pragma once
// Everything the game remembers between launches, as named persisted values. All values are made
// together, in table order, the first time any member is used; they read the preferences store as
// it is at that moment (so the store must be loaded first).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "game/core/saves/prefs_value.h"
#include "game/core/saves/store_item_prefs.h"

namespace game {

class Saves {
public:
    static PrefsInt& PrivacyPolicy();
    static PrefsInt& VibrationSetting();
    static PrefsInt& SoftCurrency();
    static PrefsInt& LevelComplete();  // key "Level"; the level being played is this + 1
    static PrefsString& ApplicationVersion();
    static PrefsInt& RewardVideoCount();
    static PrefsInt& InterstitialVideoCount();
    static PrefsString& SelectedStoreItem();
    static PrefsString& ValueGrowAss();
    static PrefsString& ValueWinPanel();
    static PrefsString& ValueRateUs();
    static PrefsInt& BuildTutorial();
    static PrefsInt& LocationBuildOpen();
    static PrefsInt& LocationBuildComplete();
    static PrefsInt& LevelUpgradeHumans();
    static PrefsInt& LevelUpgradeIncome();
    static PrefsInt& LevelUpgradeWells();
    static PrefsInt& FinishWellDestroyed();
    static PrefsInt& DidUpgradeThisLevel();
    static PrefsString& Location();
    static PrefsString& GiftLastId();
    static PrefsString& GiftSkinId();
    static PrefsInt& OpenLocation();
    static PrefsInt& FightAssComplete();
    static PrefsInt& EnemySkinValue();
    static PrefsInt& EnemySkinSetup();
    static PrefsFloat& GiftProgress();
    static PrefsInt& ForceRewardedAds();
    static PrefsInt& LevelCountTapToPlay();
    static PrefsInt& GiftFirstComplete();
    static PrefsInt& PalitraDidStart();
    static PrefsInt& SkinWin();
    static PrefsInt& RateUs();
    static PrefsString& InterstitialAdsPlacementBeforeWin();
    static PrefsString& InterstitialAdsPlacementBossFreeWin();
    static PrefsString& InternetGameCheck();
    static PrefsString& PeriodShowBoss();
    static PrefsString& PeriodGift();
    static PrefsString& InterstitialAdsPlacementLevel();
    // The game's own, after the table: the sound switch of the settings, and whether a first run
    // was played to its end (the start panel shows how to play until then).
    static PrefsInt& SoundSetting();
    static PrefsInt& FirstRunPlayed();

    // First call ever: marks the key and answers true (the mark reaches disk with the next save).
    static bool IsFirstApplicationStart();
    static bool IsFirstVibrationInit();

    static bool IsGrowAssFirstValue();                   // ValueGrowAss is "butt_old"
    static bool IsWinPanelFirstValue();                  // ValueWinPanel is "gift_butt"
    static bool IsInternetAvailable();                   // InternetGameCheck is "allow_game"
    static bool IsInterstitialAdsPlacementBeforeWin();   // "int_before_win" or "before_win"
    static bool IsInterstitialAdsPlacementBossFreeWin(); // "boss_win_free"
    static int GetNumberInterstitialLevel();             // 1..4, else 3
    // The level being played: LevelComplete + 1, except that the last countable level replays.
    static int PlayingLevel();
    // (first fight level, distance between fight levels)
    static engine::Vec2 GetPeriodShowBoss();
    // (levels of the first gift period, levels of later periods, percent per level first, later)
    static engine::Vec4 GetPeriodGift();

    // The persisted record of a store item; made with its authored flags on first use.
    static StoreItemPrefs StoreItem(std::string_view id, bool authoredLocked, int32_t videoAdsCount);
    // Any catalogue item exposing Id(), IsLocked() and VideoAdsCount().
    template <class Item>
    static StoreItemPrefs StoreItem(const Item& item) {
        return StoreItem(item.Id(), item.IsLocked(), item.VideoAdsCount());
    }

    // Rebuilds every value from the preferences store as it is now (after the store was pointed at
    // another data folder, as tests do). Listeners of the old values are dropped with them.
    static void Reload();

private:
    struct Registry;
    static Registry& Get();
    static std::unique_ptr<Registry>& Holder();
};

}  // namespace game
