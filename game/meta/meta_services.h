#pragma once
// What the meta-game asks of services that come later: the analytics sender's building events and
// a rewarded video for the build button's video variant. Their subsystems install themselves here
// while they exist; with nothing installed no event is sent and a video reward is granted at once.
#include <functional>
#include <string>

namespace game {

class IMetaAnalytics {
public:
    virtual ~IMetaAnalytics() = default;
    virtual void AnalyticsEventBuildingEnter() = 0;                           // "building_enter"
    virtual void AnalyticsEventBuildingExit(int buildingsBuilt) = 0;          // "building_exit"
    virtual void AnalyticsEventBuildingComplete(const std::string& name) = 0;  // a building was built
};

class IMetaRewardedAds {
public:
    virtual ~IMetaRewardedAds() = default;
    // Shows a rewarded video for `placement`; `reward` runs when it was watched to the end.
    virtual void ShowRewarded(const std::string& placement, std::function<void()> reward) = 0;
};

struct MetaServices {
    static void SetAnalytics(IMetaAnalytics* sender) { Analytics() = sender; }
    static IMetaAnalytics*& Analytics() {
        static IMetaAnalytics* sender = nullptr;
        return sender;
    }
    static void SetRewardedAds(IMetaRewardedAds* ads) { RewardedAds() = ads; }
    static IMetaRewardedAds*& RewardedAds() {
        static IMetaRewardedAds* ads = nullptr;
        return ads;
    }
};

}  // namespace game
