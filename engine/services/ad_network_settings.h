#pragma once
// How the ad network stand-in behaves: how often and how fast its loads fill, how long its adverts
// run, what they earn and what they show. Authored in settings/ad_network.json; the command line
// can change the load behaviour (--ads fill=0.8,latency=0.3,fail=0).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/record.h"

namespace engine {

class Template;

class AdNetworkSettings : public Record {
public:
    static constexpr const char* Path = "settings/ad_network.json";
    void Reflect(Fields& f) override;

    float fillRate = 1;              // chance that a load finds an advert, 0..1
    float latencySeconds = 0.5f;     // start and load time
    bool failLoads = false;          // every load fails with a network error (offline, blocked)
    float retrySeconds = 5;          // a rewarded video that did not load is tried again after this
    float interstitialSeconds = 3;   // the close control of an interstitial appears after this
    float rewardedSeconds = 5;       // a rewarded video earns its reward after this
    bool rewardAfterClose = false;   // report the reward after the close, as some networks do
    float bannerRefreshSeconds = 30; // a shown banner loads a new one this often
    // Revenue per impression in US dollars; each impression varies by up to revenueSpread either way.
    double revenueInterstitial = 0.012, revenueRewarded = 0.02, revenueBanner = 0.0008;
    float revenueSpread = 0.2f;
    std::vector<std::string> demandSources{"HouseDirect"};  // who fills: the impression's ad network
    std::shared_ptr<const Template> overlay;                 // the frame around a full-screen advert
    std::vector<std::shared_ptr<const Template>> houseAdverts;  // full-screen creatives
    std::shared_ptr<const Template> bannerFrame;             // the strip a banner is shown in
    std::vector<std::shared_ptr<const Template>> houseBanners;  // banner creatives
    long long seed = 0;  // of the fill and revenue draws; 0 takes one from the game's generator

    // Problems with the values ("" when none), also reported when the record is loaded.
    std::string Problems() const;
};

// Command-line changes to the load behaviour: "fill=0.8,latency=0.3,fail=0" (any of them, any
// order; countdown=S sets both advert lengths).
struct AdOverrides {
    std::optional<float> fillRate, latencySeconds, countdownSeconds;
    std::optional<bool> failLoads;
    void ApplyTo(AdNetworkSettings& settings) const;
};
// False with `error` for anything malformed.
bool ParseAdOverrides(const std::string& text, AdOverrides& out, std::string* error);

}  // namespace engine
