#pragma once
// The static facade most gameplay code uses for adverts. It applies the persisted switch
// Saves.ForceRewardedAds (rewards without videos, no interstitials) and the first-interstitial
// level before it forwards to the ad component, and remembers the placement of the last request
// for analytics.
//
//   AdvertisingAdapter::ShowRewardedVideo([this] { Pay(); }, "gift_box");  // pays at once when forced
//   AdvertisingAdapter::ShowInterstitial("int_win");
#include <functional>
#include <string>

namespace game {

class AdvertisingAdapter {
public:
    // Logs "ShowRewardedVideo" and records the placement. With the switch on, or without an ad
    // component, `callback` runs at once; otherwise the ad component shows a video and runs it
    // after the video was watched and closed (never, when none is available).
    static void ShowRewardedVideo(std::function<void()> callback, const std::string& placementName);
    // The ad component's answer; false without one.
    static bool IsRewardedVideoAvailable();
    // Records the placement; unless the switch is on, forwards when the completed levels (plus one
    // for a before-win placement, which comes before the win is counted) reach adsWatchLevel.
    static void ShowInterstitial(const std::string& placementName);
    static void LoadBanner();

    // The placement of the most recent request through this facade. Read from any thread (the ad
    // failures are reported on the ad network's).
    static std::string Placement();
    static void SetPlacement(const std::string& placement);

    // adsWatchLevel of the game settings, or the remote switch when no settings are loaded.
    static int AdsWatchLevel();
};

}  // namespace game
