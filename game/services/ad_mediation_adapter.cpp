#include "game/services/ad_mediation_adapter.h"

#include <limits>
#include <utility>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/services/services_system.h"
#include "game/core/saves/saves.h"
#include "game/services/advertising_adapter.h"
#include "game/services/analytic_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AdMediationAdapter);

namespace {
// The networks behind the mediation whose meta-data keys carry their own name: the social
// network's ad network and the one of the engine's maker.
constexpr const char* kSocialAdNetwork = "AudienceNetwork";
constexpr const char* kEngineAdNetwork = "EngineAds";

engine::AdNetwork* Sdk() { return engine::Services::Ads(); }
}  // namespace

double AdMediationAdapter::TimeNextInterstitialAllowed = std::numeric_limits<double>::lowest();

double AdMediationAdapter::Now() { return engine::Time::RealtimeSinceStartup(); }

void AdMediationAdapter::Reflect(engine::Fields& f) {
    f("_mediationAppKeyIos", _mediationAppKeyIos)("_mediationAppKeyAndroid", _mediationAppKeyAndroid)(
        "_interstitialTimer", _interstitialTimer)("_rewardedResetsInterstitial", _rewardedResetsInterstitial)(
        "_autoInitialize", _autoInitialize)("_waitPrivacyPolicyAccepted", _waitPrivacyPolicyAccepted);
}

void AdMediationAdapter::Awake() {
    const bool fresh = !Instance();
    Advertising::Awake();
    // The pause belongs to the network of this process; one of an earlier world means nothing.
    if (fresh && IsInstance()) TimeNextInterstitialAllowed = std::numeric_limits<double>::lowest();
}

void AdMediationAdapter::Start() {
    if (!IsInstance()) return;
    engine::AdNetwork* sdk = Sdk();
    if (!sdk) return;
    // The network's thread only queues; the two failures carry their text straight to analytics.
    auto queue = [this](engine::CallbackList<>& list, CallbackTypes type) {
        _sdkCallbacks.push_back(list.Subscribe([type] { CallbacksToDispatch().Push(type); }));
    };
    queue(sdk->onRewardedVideoOpened, CallbackTypes::RewardedOpened);
    queue(sdk->onRewardedVideoClosed, CallbackTypes::RewardedClosed);
    _sdkCallbacks.push_back(sdk->onRewardedVideoRewarded.Subscribe(
        [](const engine::AdPlacementReward&) { CallbacksToDispatch().Push(CallbackTypes::RewardedReward); }));
    _sdkCallbacks.push_back(sdk->onRewardedVideoShowFailed.Subscribe(
        [this](const engine::AdError& e) { RewardedVideoAdFail.Raise(e.description); }));
    _sdkCallbacks.push_back(sdk->onRewardedVideoAvailabilityChanged.Subscribe([](bool available) {
        CallbacksToDispatch().Push(available ? CallbackTypes::RewardedAvailable : CallbackTypes::RewardedNotAvailable);
    }));
    queue(sdk->onInterstitialOpened, CallbackTypes::InterstitialOpened);
    queue(sdk->onInterstitialClosed, CallbackTypes::InterstitialClosed);
    queue(sdk->onInterstitialShowSucceeded, CallbackTypes::InterstitialEnded);
    _sdkCallbacks.push_back(sdk->onInterstitialShowFailed.Subscribe(
        [this](const engine::AdError& e) { InterstitialAdShowFail.Raise(e.description); }));
    _sdkCallbacks.push_back(sdk->onInterstitialLoadFailed.Subscribe(
        [this](const engine::AdError& e) { InterstitialAdShowFail.Raise(e.description); }));
    queue(sdk->onRewardedVideoEnded, CallbackTypes::RewardedEnded);
    queue(sdk->onBannerLoaded, CallbackTypes::BannerPresented);
    if (auto* pause = engine::World::Get().GetSystem<engine::PauseSystem>())
        Listen(pause->changed, &AdMediationAdapter::OnApplicationPause);
    if (_autoInitialize) Init();
}

void AdMediationAdapter::OnDestroy() {
    // Ends every network callback before this object goes (a running one is waited for).
    _sdkCallbacks.clear();
    Advertising::OnDestroy();
}

void AdMediationAdapter::Init() {
    if (!IsInstance() || _initializing || _initialized) return;
    _initializing = true;
    StartRoutine(Initialization());
}

engine::Routine AdMediationAdapter::Initialization() {
    if (_waitPrivacyPolicyAccepted)
        while (Saves::PrivacyPolicy().Value() != 1) co_await engine::NextFrame{};
    SetConsent(true);
    if (engine::AdNetwork* sdk = Sdk()) {
        const std::pair<const char*, const char*> metaData[] = {
            {"AdColony_COPPA", "false"},
            {"AppLovin_AgeRestrictedUser", "false"},
            {"Pangle_COPPA", "0"},
            {"AdMob_TFCD", "false"},
            {"AdMob_TFUA", "false"},
            {"AdMob_MaxContentRating", "MAX_AD_CONTENT_RATING_MA"},
        };
        for (auto& [key, value] : metaData) sdk->SetMetaData(key, value);
        sdk->SetMetaData(std::string(kSocialAdNetwork) + "_IS_CacheFlag", "VIDEO");
        sdk->SetMetaData(std::string(kEngineAdNetwork) + "_coppa", "false");
    }
    StartInterstitialTimer();
    engine::World::Get().DontDestroyOnLoad(&GetEntity());
    if (engine::AdNetwork* sdk = Sdk())
        sdk->Init(_mediationAppKeyAndroid,
                  {engine::AdUnit::RewardedVideo, engine::AdUnit::Interstitial, engine::AdUnit::Banner});
    _initializing = false;
    _initialized = true;
    LoadInterstitial();
}

void AdMediationAdapter::StartInterstitialTimer(std::optional<float> seconds) {
    TimeNextInterstitialAllowed = Now() + (seconds ? double(*seconds) : double(_interstitialTimer));
}

bool AdMediationAdapter::IsRewardedVideoAvailable() const {
    engine::AdNetwork* sdk = Sdk();
    return sdk && sdk->IsRewardedVideoAvailable();
}

bool AdMediationAdapter::IsInterstitialVideoAvailable() const {
    engine::AdNetwork* sdk = Sdk();
    return sdk && sdk->IsInterstitialReady();
}

void AdMediationAdapter::ResetCallback() {
    ActionCallback() = nullptr;
    ActionsCallback().reset();
    _successRewardedVideo = false;
}

void AdMediationAdapter::ShowRewardedVideo(std::function<void()> callback, const std::string& placementName) {
    ResetCallback();
    if (!IsRewardedVideoAvailable()) {
        engine::Log::Line("Rewarded video not available");
        return;
    }
    ActionCallback() = std::move(callback);
    if (engine::AdNetwork* sdk = Sdk()) sdk->ShowRewardedVideo(placementName);
}

void AdMediationAdapter::ShowInterstitial() {
    if (!IsInterstitialVideoAvailable()) {
        LoadInterstitial();
        return;
    }
    // Inside the pause the request is dropped, not deferred.
    if (Now() > TimeNextInterstitialAllowed)
        if (engine::AdNetwork* sdk = Sdk()) sdk->ShowInterstitial(AdvertisingAdapter::Placement());
}

void AdMediationAdapter::LoadInterstitial() {
    if (engine::AdNetwork* sdk = Sdk()) sdk->LoadInterstitial();
}

void AdMediationAdapter::LoadBanner(engine::BannerPosition position) {
    if (engine::AdNetwork* sdk = Sdk()) sdk->LoadBanner(position);
}

void AdMediationAdapter::DestroyBanner() {
    if (engine::AdNetwork* sdk = Sdk()) sdk->DestroyBanner();
}

void AdMediationAdapter::ValidateIntegration() {
    if (engine::AdNetwork* sdk = Sdk()) sdk->ValidateIntegration();
}

void AdMediationAdapter::SetConsent(bool consent) {
    if (engine::AdNetwork* sdk = Sdk()) sdk->SetConsent(consent);
}

void AdMediationAdapter::SetSegment(const std::string& name) {
    if (engine::AdNetwork* sdk = Sdk()) sdk->SetSegment(name);
}

void AdMediationAdapter::OnApplicationPause(bool paused) {
    if (engine::AdNetwork* sdk = Sdk()) sdk->SetPaused(paused);
}

void AdMediationAdapter::Update() {
    if (!IsInstance()) return;
    // One value a frame: what the network reported together is handled on consecutive frames.
    if (auto type = CallbacksToDispatch().TryPop()) Dispatch(*type);
}

void AdMediationAdapter::Dispatch(CallbackTypes type) {
    switch (type) {
        case CallbackTypes::RewardedOpened: OnRewardedAdOpened.Raise(); break;
        case CallbackTypes::RewardedClosed: OnRewardedClosed(); break;
        case CallbackTypes::RewardedEnded: break;
        case CallbackTypes::RewardedReward:
            _successRewardedVideo = true;
            RewardedVideoAdReward.Raise();
            AnalyticEvents::RewardedAdSucceeded();
            break;
        case CallbackTypes::RewardedShowFailed: ActionCallback() = nullptr; break;
        case CallbackTypes::RewardedAvailable: RewardedVideoAvailabilityChanged.Raise(true); break;
        case CallbackTypes::RewardedNotAvailable: RewardedVideoAvailabilityChanged.Raise(false); break;
        case CallbackTypes::InterstitialOpened: InterstitialAdOpened.Raise(); break;
        case CallbackTypes::InterstitialClosed:
            StartInterstitialTimer();
            InterstitialAdClosed.Raise();
            LoadInterstitial();
            break;
        case CallbackTypes::InterstitialEnded:
            AnalyticEvents::InterstitialAdSucceeded();
            InterstitialAdShowSucceeded.Raise();
            break;
        case CallbackTypes::InterstitialFailed: break;
        case CallbackTypes::BannerPresented: BannerPresented.Raise(); break;
    }
}

void AdMediationAdapter::OnRewardedClosed() {
    // Taken out first: a reward that asks for another video keeps that one's callback.
    const bool rewarded = _successRewardedVideo;
    std::function<void()> callback = std::exchange(ActionCallback(), nullptr);
    auto callbacks = std::exchange(ActionsCallback(), std::nullopt);
    _successRewardedVideo = false;
    if (rewarded) {
        if (_rewardedResetsInterstitial) StartInterstitialTimer();
        if (callback) callback();
        if (callbacks)
            for (auto& c : *callbacks)
                if (c) c();
    }
    OnRewardedAdClosed.Raise();
}

}  // namespace game
