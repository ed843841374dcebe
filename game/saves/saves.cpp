#include "game/saves/saves.h"

#include "engine/platform/preferences.h"

namespace game {

// Members are built in declaration order, which is the order of the persisted-values table.
struct Saves::Registry {
    PrefsInt PrivacyPolicy{"PrivacyPolicy"};
    PrefsInt VibrationSetting{"VibrationSetting", 1};
    PrefsInt SoftCurrency{"SoftCurrency", 0};
    PrefsInt LevelComplete{"Level", 0};
    PrefsString ApplicationVersion{"CurrentApplicationVersion"};
    PrefsInt RewardVideoCount{"RewardVideoCount", 0};
    PrefsInt InterstitialVideoCount{"InterstitialVideoCount", 0};
    PrefsString SelectedStoreItem{"SelectedStoreItem"};
    PrefsString ValueGrowAss{"ValueGrowAss", "butt_old"};
    PrefsString ValueWinPanel{"ValueWinPanel", "gift_butt"};
    PrefsString ValueRateUs{"ValueRateUs", "3"};
    PrefsInt BuildTutorial{"BuildTutorial", 0};
    PrefsInt LocationBuildOpen{"LocationBuildOpen", 0};
    PrefsInt LocationBuildComplete{"LocationBuildComplete", 0};
    PrefsInt LevelUpgradeHumans{"LevelUpgradeHumans", 1};
    PrefsInt LevelUpgradeIncome{"LevelUpgradeIncome", 1};
    PrefsInt LevelUpgradeWells{"LevelUpgradeWells", 1};
    PrefsInt FinishWellDestroyed{"FinishWellDestroyed", 0};
    PrefsInt DidUpgradeThisLevel{"DidUpgradeThisLevel", 0};
    PrefsString Location{"Location", ""};
    PrefsString GiftLastId{"GiftLastId", ""};
    PrefsString GiftSkinId{"GiftSkinId", ""};
    PrefsInt OpenLocation{"OpenLocation", 0};
    PrefsInt FightAssComplete{"FightAssComplete", 0};
    PrefsInt EnemySkinValue{"EnemySkinValue", 0};
    PrefsInt EnemySkinSetup{"EnemySkinSetup", 0};
    PrefsFloat GiftProgress{"GiftProgress", 0};
    PrefsInt ForceRewardedAds{"ForceRewardedAds", 0};
    PrefsInt LevelCountTapToPlay{"LevelCountTapToPlay", 0};
    PrefsInt GiftFirstComplete{"GiftFirstComplete", 0};
    PrefsInt PalitraDidStart{"PalitraDidStart", 0};
    PrefsInt SkinWin{"SkinWin", 0};
    PrefsInt RateUs{"RateUs", 0};
    PrefsString InterstitialAdsPlacementBeforeWin{"InterstitialAdsPlacementBeforeWin", "int_before_win"};
    PrefsString InterstitialAdsPlacementBossFreeWin{"InterstitialAdsPlacementBossFreeWin", "boss_win_free"};
    PrefsString InternetGameCheck{"InternetGameCheck", "allow_game"};
    PrefsString PeriodShowBoss{"PeriodShowBoss", "period_3"};
    PrefsString PeriodGift{"PeriodGift", "gift_period_d"};
    PrefsString InterstitialAdsPlacementLevel{"InterstitialAdsPlacementLevel", "int_after_lvl_3"};
    PrefsInt SoundSetting{"SoundSetting", 1};
    PrefsInt FirstRunPlayed{"FirstRunPlayed", 0};
};

std::unique_ptr<Saves::Registry>& Saves::Holder() {
    static std::unique_ptr<Registry> registry;
    return registry;
}

Saves::Registry& Saves::Get() {
    auto& r = Holder();
    if (!r) {
        prefs_detail::BatchSave batch;  // one disk save for all the write-backs of the first load
        r = std::make_unique<Registry>();
    }
    return *r;
}

void Saves::Reload() {
    Holder().reset();
    Get();
}

PrefsInt& Saves::PrivacyPolicy() { return Get().PrivacyPolicy; }
PrefsInt& Saves::VibrationSetting() { return Get().VibrationSetting; }
PrefsInt& Saves::SoftCurrency() { return Get().SoftCurrency; }
PrefsInt& Saves::LevelComplete() { return Get().LevelComplete; }
PrefsString& Saves::ApplicationVersion() { return Get().ApplicationVersion; }
PrefsInt& Saves::RewardVideoCount() { return Get().RewardVideoCount; }
PrefsInt& Saves::InterstitialVideoCount() { return Get().InterstitialVideoCount; }
PrefsString& Saves::SelectedStoreItem() { return Get().SelectedStoreItem; }
PrefsString& Saves::ValueGrowAss() { return Get().ValueGrowAss; }
PrefsString& Saves::ValueWinPanel() { return Get().ValueWinPanel; }
PrefsString& Saves::ValueRateUs() { return Get().ValueRateUs; }
PrefsInt& Saves::BuildTutorial() { return Get().BuildTutorial; }
PrefsInt& Saves::LocationBuildOpen() { return Get().LocationBuildOpen; }
PrefsInt& Saves::LocationBuildComplete() { return Get().LocationBuildComplete; }
PrefsInt& Saves::LevelUpgradeHumans() { return Get().LevelUpgradeHumans; }
PrefsInt& Saves::LevelUpgradeIncome() { return Get().LevelUpgradeIncome; }
PrefsInt& Saves::LevelUpgradeWells() { return Get().LevelUpgradeWells; }
PrefsInt& Saves::FinishWellDestroyed() { return Get().FinishWellDestroyed; }
PrefsInt& Saves::DidUpgradeThisLevel() { return Get().DidUpgradeThisLevel; }
PrefsString& Saves::Location() { return Get().Location; }
PrefsString& Saves::GiftLastId() { return Get().GiftLastId; }
PrefsString& Saves::GiftSkinId() { return Get().GiftSkinId; }
PrefsInt& Saves::OpenLocation() { return Get().OpenLocation; }
PrefsInt& Saves::FightAssComplete() { return Get().FightAssComplete; }
PrefsInt& Saves::EnemySkinValue() { return Get().EnemySkinValue; }
PrefsInt& Saves::EnemySkinSetup() { return Get().EnemySkinSetup; }
PrefsFloat& Saves::GiftProgress() { return Get().GiftProgress; }
PrefsInt& Saves::ForceRewardedAds() { return Get().ForceRewardedAds; }
PrefsInt& Saves::LevelCountTapToPlay() { return Get().LevelCountTapToPlay; }
PrefsInt& Saves::GiftFirstComplete() { return Get().GiftFirstComplete; }
PrefsInt& Saves::PalitraDidStart() { return Get().PalitraDidStart; }
PrefsInt& Saves::SkinWin() { return Get().SkinWin; }
PrefsInt& Saves::RateUs() { return Get().RateUs; }
PrefsString& Saves::InterstitialAdsPlacementBeforeWin() { return Get().InterstitialAdsPlacementBeforeWin; }
PrefsString& Saves::InterstitialAdsPlacementBossFreeWin() { return Get().InterstitialAdsPlacementBossFreeWin; }
PrefsString& Saves::InternetGameCheck() { return Get().InternetGameCheck; }
PrefsString& Saves::PeriodShowBoss() { return Get().PeriodShowBoss; }
PrefsString& Saves::PeriodGift() { return Get().PeriodGift; }
PrefsString& Saves::InterstitialAdsPlacementLevel() { return Get().InterstitialAdsPlacementLevel; }
PrefsInt& Saves::SoundSetting() { return Get().SoundSetting; }
PrefsInt& Saves::FirstRunPlayed() { return Get().FirstRunPlayed; }

namespace {
bool MarkFirstTime(const char* key) {
    auto& store = engine::Preferences::Instance();
    if (store.HasKey(key)) return false;
    store.SetInt(key, 1);
    return true;
}
}  // namespace

bool Saves::IsFirstApplicationStart() { return MarkFirstTime("FirstApplicationStart"); }
bool Saves::IsFirstVibrationInit() { return MarkFirstTime("FirstVibrationInit"); }

bool Saves::IsGrowAssFirstValue() { return ValueGrowAss().Value() == "butt_old"; }
bool Saves::IsWinPanelFirstValue() { return ValueWinPanel().Value() == "gift_butt"; }
bool Saves::IsInternetAvailable() { return InternetGameCheck().Value() == "allow_game"; }

bool Saves::IsInterstitialAdsPlacementBeforeWin() {
    const auto& v = InterstitialAdsPlacementBeforeWin().Value();
    return v == "int_before_win" || v == "before_win";
}

bool Saves::IsInterstitialAdsPlacementBossFreeWin() {
    return InterstitialAdsPlacementBossFreeWin().Value() == "boss_win_free";
}

int Saves::PlayingLevel() {
    const int completed = LevelComplete().Value();
    return completed < INT32_MAX ? completed + 1 : completed;
}

int Saves::GetNumberInterstitialLevel() {
    const auto& v = InterstitialAdsPlacementLevel().Value();
    if (v == "int_after_lvl_1") return 1;
    if (v == "int_after_lvl_2") return 2;
    if (v == "int_after_lvl_3") return 3;
    if (v == "int_after_lvl_4") return 4;
    return 3;
}

engine::Vec2 Saves::GetPeriodShowBoss() {
    const auto& v = PeriodShowBoss().Value();
    if (v == "period_2") return {2, 2};
    if (v == "period_3") return {3, 3};
    if (v == "period_4") return {4, 4};
    if (v == "period_5") return {5, 5};
    return {3, 3};
}

engine::Vec4 Saves::GetPeriodGift() {
    const auto& v = PeriodGift().Value();
    if (v == "gift_period_6") return {6, 6, 17, 17};
    if (v == "gift_period_5") return {5, 5, 20, 20};
    if (v == "gift_period_4") return {4, 4, 25, 25};
    if (v == "gift_period_3") return {3, 3, 34, 34};
    return {5, 6, 20, 17};
}

StoreItemPrefs Saves::StoreItem(std::string_view id, bool authoredLocked, int32_t videoAdsCount) {
    std::string key(id);
    auto& store = engine::Preferences::Instance();
    if (!store.HasKey(key)) {
        store.SetInt(key, 1);
        // An item bought with adverts starts locked even when authored unlocked.
        store.SetInt(key + "Locked", authoredLocked || videoAdsCount > 0 ? 1 : 0);
        store.SetInt(key + "VideoAdsCount", 0);
        store.SaveInBackground();
    }
    return StoreItemPrefs(std::move(key));
}

}  // namespace game
