#pragma once
// When adverts are offered or shown, in one place: the moments of a win that may show an
// interstitial under the before/after-win switch, and the rewarded placements with their fallback
// (the reward at once when no advert can be shown). The screens call these at their moments.
//
//   AdPlacements::TryWinInterstitial(WinInterstitialMoment::RegularFinish);   // before OnGameWin
//   AdPlacements::ShowSuitcase(openCount, [this] { OpenSuitcase(); });
#include <functional>
#include <string>
#include <string_view>

#include "engine/content/enum.h"
#include "game/core/enums.h"

namespace game {

// The moments around a win at which an interstitial may come. The first two belong to the
// before-win placement (the switch on), the others to the after-win one.
ENGINE_ENUM(WinInterstitialMoment, RegularFinish, FightWon, WinPanelClosed, GiftRefused, BossWinPanelClosed)

class AdPlacements {
public:
    static constexpr const char* IntWin = "int_win";
    static constexpr const char* CompleteShowInterstitial = "complete_show_interstitial";
    static constexpr const char* GiftBox = "gift_box";
    static constexpr const char* ShopCoins = "shop_coins";
    static constexpr const char* SkillDistanceUpgrade = "skill_distance_upgrade";
    static constexpr const char* SkillDamageUpgrade = "skill_damage_upgrade";
    static constexpr const char* Empty = "Empty";
    static constexpr const char* PrizeBox2 = "prize_box2";
    static constexpr const char* PrizeBox3 = "prize_box3";

    // --- interstitials ---
    // The placement `moment` asks for under the switch, or "" when the switch selects the other
    // moments.
    static std::string WinInterstitialPlacement(WinInterstitialMoment moment, bool beforeWinSwitch);
    // Requests the interstitial of `moment` when the switch selects it, an ad component exists and
    // Saves.ForceRewardedAds is 0 (the facade then applies the level gate, the component readiness
    // and the pause). True when the request was made. Never waits: the flow goes on at once.
    static bool TryWinInterstitial(WinInterstitialMoment moment);

    // --- rewarded videos ---
    // No advert needed: no ad component, or Saves.ForceRewardedAds is 1.
    static bool RewardsAtOnce();
    // An advert can be asked for now (an ad component with a video loaded).
    static bool RewardedAvailable();
    // Through the facade (records the placement): `reward` at once when RewardsAtOnce(), else
    // after the video was watched and closed.
    static void ShowRewarded(const std::string& placement, std::function<void()> reward);

    // "boss_get_" + multiplier + "_coins".
    static std::string BonusCoinsPlacement(int multiplier);
    // The win screens' bonus coins; the first-boss-win button pays without an advert.
    static void ShowBonusCoins(int multiplier, bool firstSession, std::function<void()> reward);
    // "skill_distance_upgrade", "skill_damage_upgrade" or "Empty" for the upgrade named `skillName`
    // ("distance", "damage", anything else).
    static std::string UpgradePlacement(std::string_view skillName);
    // The prize screen's suitcases: "" for the first (openCount below 1, free), "prize_box2" for the
    // second, "prize_box3" after.
    static std::string SuitcasePlacement(int openCount);
    static void ShowSuitcase(int openCount, std::function<void()> reward);
    // The build step's placement: the current panel's number ("11" on the meta-game screen).
    static std::string BuildPlacement(PanelId current);
    // Asks the ad component directly (the facade's placement stays as it was); at once when
    // RewardsAtOnce().
    static void ShowBuildStep(PanelId current, std::function<void()> reward);
    // The store's video buttons: always the ad component, directly, with no placement; nothing
    // happens without one.
    static void ShowStoreVideo(std::function<void()> reward);
};

}  // namespace game
