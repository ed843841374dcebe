#pragma once
// The ad component over the ad network (engine/services/ad_network.h), the only code that calls
// it. It waits for the privacy consent, configures and starts the network, keeps an interstitial
// loaded, holds a pause between interstitials, and pays a rewarded video's callback only after the
// network has reported both its reward and its close.
#include <optional>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/services/ad_network.h"
#include "game/services/advertising.h"

namespace game {

class AdMediationAdapter : public Advertising {
public:
    // "_mediationAppKeyIos", "_mediationAppKeyAndroid", "_interstitialTimer",
    // "_rewardedResetsInterstitial", "_autoInitialize", "_waitPrivacyPolicyAccepted"
    void Reflect(engine::Fields& f) override;

    const std::string& MediationAppKey() const { return _mediationAppKeyAndroid; }
    bool AutoInitialize() const { return _autoInitialize; }

    // No interstitial is shown before this moment (seconds on Now()'s clock). It starts at the
    // lowest value, so it only blocks once the first pause has begun.
    static double TimeNextInterstitialAllowed;
    // The clock of the pause: the real clock in a window, the virtual one headless.
    static double Now();
    // Now + `seconds`, or + _interstitialTimer when none is given.
    void StartInterstitialTimer(std::optional<float> seconds = std::nullopt);

    void Init() override;
    bool IsRewardedVideoAvailable() const override;
    bool IsInterstitialVideoAvailable() const override;
    void ShowRewardedVideo(std::function<void()> callback, const std::string& placementName) override;
    void ShowInterstitial() override;
    void LoadBanner() override { LoadBanner(engine::BannerPosition::Bottom); }
    void LoadBanner(engine::BannerPosition position);
    void DestroyBanner() override;
    void SetInterstitialTimer(int seconds) override { _interstitialTimer = seconds; }
    int GetInterstitialTimer() const override { return _interstitialTimer; }
    void ValidateIntegration() override;
    void SetConsent(bool consent) override;
    void SetSegment(const std::string& name);
    void LoadInterstitial();
    void ResetCallback();
    // The game was paused (its window lost the focus or was minimised) or goes on.
    void OnApplicationPause(bool paused);

    // Started: the consent wait is over and the network was asked to start.
    bool Initialized() const { return _initialized; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;  // one queued callback per frame
    void OnDestroy() override;

private:
    engine::Routine Initialization();
    void Dispatch(CallbackTypes type);
    void OnRewardedClosed();

    std::string _mediationAppKeyIos, _mediationAppKeyAndroid;
    int _interstitialTimer = 0;
    bool _rewardedResetsInterstitial = false;
    bool _autoInitialize = false;
    bool _waitPrivacyPolicyAccepted = true;

    bool _initializing = false, _initialized = false;
    std::vector<engine::CallbackSubscription> _sdkCallbacks;
};

}  // namespace game
