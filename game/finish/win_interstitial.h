#pragma once
// The interstitial attempts around a win. The remote before-win switch picks the moment: on, the
// attempt comes at the finish, before the win is announced; off, when the player leaves the win
// screen. Every attempt needs the ad service and the forced-rewarded switch off.
namespace game {

enum class WinMoment { BeforeWin, LeavingPanel };

// True when `moment` is the one the switches choose for an interstitial (and it was asked for).
bool TryWinInterstitial(WinMoment moment, const char* placement);

}  // namespace game
