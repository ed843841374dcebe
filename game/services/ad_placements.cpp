/*
 * Turns a moment of play into an advert request or an immediate payout. Win moments get a
 * placement name from a saved switch, and an empty name means no request. Rewarded offers build
 * their name and go through ShowRewarded, which pays on the spot when no advert is needed and
 * otherwise hands over to the facade. Build steps and the store call the ad component directly, so
 * the facade's recorded placement doesn't change for them.
 */
#include "game/services/ad_placements.h"

#include "game/core/saves/saves.h"
#include "game/services/advertising.h"
#include "game/services/advertising_adapter.h"

namespace game {

// Each moment answers under one value of the switch only. With it on, RegularFinish gives
// "int_win" and WinPanelClosed gives ""; with it off, the two answers swap.
std::string AdPlacements::WinInterstitialPlacement(WinInterstitialMoment moment, bool beforeWinSwitch) {
    switch (moment) {
        case WinInterstitialMoment::RegularFinish:
        case WinInterstitialMoment::FightWon: return beforeWinSwitch ? IntWin : "";
        case WinInterstitialMoment::WinPanelClosed:
        case WinInterstitialMoment::GiftRefused: return beforeWinSwitch ? "" : IntWin;
        case WinInterstitialMoment::BossWinPanelClosed: return beforeWinSwitch ? "" : CompleteShowInterstitial;
    }
    return "";
}

bool AdPlacements::TryWinInterstitial(WinInterstitialMoment moment) {
    const std::string placement = WinInterstitialPlacement(moment, Saves::IsInterstitialAdsPlacementBeforeWin());
    // Returning here also keeps the facade's recorded placement as it was, because
    // ShowInterstitial would overwrite it first. True later on means only that the request was
    // passed on: the facade may still drop it below the watch level.
    if (placement.empty() || !Advertising::Instance() || Saves::ForceRewardedAds().Value() != 0) return false;
    AdvertisingAdapter::ShowInterstitial(placement);
    return true;
}

bool AdPlacements::RewardsAtOnce() { return !Advertising::Instance() || Saves::ForceRewardedAds().Value() == 1; }

bool AdPlacements::RewardedAvailable() { return AdvertisingAdapter::IsRewardedVideoAvailable(); }

void AdPlacements::ShowRewarded(const std::string& placement, std::function<void()> reward) {
    if (RewardsAtOnce()) {
        if (reward) reward();
        return;
    }
    AdvertisingAdapter::ShowRewardedVideo(std::move(reward), placement);
}

std::string AdPlacements::BonusCoinsPlacement(int multiplier) {
    return "boss_get_" + std::to_string(multiplier) + "_coins";
}

void AdPlacements::ShowBonusCoins(int multiplier, bool firstSession, std::function<void()> reward) {
    // The first session pays whatever the ad state, and no placement is built for it.
    if (firstSession) {
        if (reward) reward();
        return;
    }
    ShowRewarded(BonusCoinsPlacement(multiplier), std::move(reward));
}

// The match is exact and case-sensitive. The fallback is the word "Empty", not an empty string, so
// an empty() test doesn't catch it.
std::string AdPlacements::UpgradePlacement(std::string_view skillName) {
    if (skillName == "distance") return SkillDistanceUpgrade;
    if (skillName == "damage") return SkillDamageUpgrade;
    return Empty;
}

// Counts 0, 1, 2 and 3 give "", "prize_box2", "prize_box3" and "prize_box3".
std::string AdPlacements::SuitcasePlacement(int openCount) {
    if (openCount < 1) return "";
    return openCount == 1 ? PrizeBox2 : PrizeBox3;
}

void AdPlacements::ShowSuitcase(int openCount, std::function<void()> reward) {
    if (openCount < 1) {  // the first suitcase is free
        if (reward) reward();
        return;
    }
    ShowRewarded(SuitcasePlacement(openCount), std::move(reward));
}

// The name is the enum's number, so renumbering PanelId changes the placements that are sent.
std::string AdPlacements::BuildPlacement(PanelId current) { return std::to_string(static_cast<int>(current)); }

void AdPlacements::ShowBuildStep(PanelId current, std::function<void()> reward) {
    if (RewardsAtOnce()) {
        if (reward) reward();
        return;
    }
    // Instance() needs no null test here, because RewardsAtOnce() is true without a component and
    // has already returned.
    Advertising::Instance()->ShowRewardedVideo(std::move(reward), BuildPlacement(current));
}

void AdPlacements::ShowStoreVideo(std::function<void()> reward) {
    // Unlike ShowRewarded, a missing component drops the reward instead of paying it, and
    // ForceRewardedAds isn't consulted.
    if (Advertising* ads = Advertising::Instance()) ads->ShowRewardedVideo(std::move(reward), "");
}

}  // namespace game
