#include "game/finish/win_interstitial.h"

#include "game/saves/saves.h"

namespace game {

bool TryWinInterstitial(WinMoment moment, const char* placement) {
    const bool beforeWin = Saves::IsInterstitialAdsPlacementBeforeWin();
    if ((moment == WinMoment::BeforeWin) != beforeWin) return false;
    if (Saves::ForceRewardedAds().Value() != 0) return false;
    // The game's ad service takes the request here (AdvertisingAdapter.ShowInterstitial(placement));
    // until it exists there is no ad service and nothing is shown.
    (void)placement;
    return false;
}

}  // namespace game
