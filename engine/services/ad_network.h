#pragma once
// The ad network: a stand-in for an ad mediation SDK that runs every path here. It is started with
// an application key and the ad units to serve, takes consent, a user segment and meta-data, keeps
// rewarded videos loaded on its own, loads interstitials on request and a banner that refreshes
// itself. Loads take `latencySeconds` and fill with `fillRate` (or all fail, `failLoads`).
//
// Threads: loads, starts and every callback run on the network's worker thread, never on the main
// thread, so a game must hand callbacks over to its main loop (ConcurrentQueue). The calls below
// are made on the main thread. In a headless world the worker runs in lockstep with the frames
// (SdkWorker), so a run repeats exactly; in a window it runs in real time.
//
// Presentation: a shown advert is a screen of this object (Screen), counted down by Tick and closed
// by CloseScreen; the interface view (AdOverlay) draws it and turns a click on its close control
// into CloseScreen, in a window and headless alike.
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/content/enum.h"
#include "engine/services/ad_network_settings.h"
#include "engine/services/callback_list.h"
#include "engine/services/sdk_worker.h"

namespace engine {

ENGINE_ENUM(AdUnit, RewardedVideo, Interstitial, Banner)
ENGINE_ENUM(BannerPosition, Top, Bottom)
const char* AdUnitName(AdUnit unit);  // "rewarded_video", "interstitial", "banner"

enum class AdErrorCode { NoFill = 1, NetworkError, NotReady, AlreadyShowing, NotStarted };
struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string description;
};

// What the reward of a placement is (the network knows no game currency).
struct AdPlacementReward {
    std::string placement;  // as given to ShowRewardedVideo, "" for the default placement
    std::string rewardName = "Reward";
    int rewardAmount = 1;
};

// Impression-level revenue data, one record per advert shown (banners: per load).
struct AdImpression {
    std::string adUnit;        // AdUnitName
    std::string adNetwork;     // the demand source that filled it
    std::string instanceName;  // the source's instance for this unit
    std::string placement;
    double revenue = 0;        // US dollars
    std::string precision = "estimated";
};

class AdNetwork {
public:
    static constexpr const char* PlatformName = "house_mediation";  // the mediation platform's name

    AdNetwork(const AdNetworkSettings& settings, SdkWorker::Clock clock);
    ~AdNetwork();  // stops the worker: no callback runs after this
    AdNetwork(const AdNetwork&) = delete;
    AdNetwork& operator=(const AdNetwork&) = delete;

    // --- configuration ---
    void SetConsent(bool consent);
    void SetMetaData(const std::string& key, const std::string& value);
    void SetSegment(const std::string& segmentName);
    // The application went to the background (true) or came back: a shown advert stops counting.
    void SetPaused(bool paused);
    // Logs what the network was given; a diagnostic.
    void ValidateIntegration();
    // Starts with the application key and the units to serve; onInitialized follows after the
    // latency, then rewarded videos load by themselves. Loads asked for before the start has
    // finished wait for it; a second start, or one without a key, is refused with a warning.
    void Init(const std::string& appKey, const std::vector<AdUnit>& units);

    // --- interstitials ---
    void LoadInterstitial();
    bool IsInterstitialReady() const;
    void ShowInterstitial(const std::string& placement = "");

    // --- rewarded videos ---
    bool IsRewardedVideoAvailable() const;
    void ShowRewardedVideo(const std::string& placement = "");

    // --- banner ---
    void LoadBanner(BannerPosition position);
    void DestroyBanner();

    // --- presentation (main thread) ---
    struct Screen {
        AdUnit unit = AdUnit::Interstitial;
        std::string placement;
        int creative = 0;        // index into houseAdverts
        float length = 0;        // seconds of the countdown
        float elapsed = 0;
        bool rewardEarned = false;
        float SecondsLeft() const { return elapsed >= length ? 0 : length - elapsed; }
        // An interstitial can be closed once its countdown is over; a rewarded video at any time
        // (closing early forfeits the reward).
        bool Closable() const { return unit == AdUnit::RewardedVideo || elapsed >= length; }
    };
    // The full-screen advert shown now, or null.
    const Screen* CurrentScreen() const { return screen_ ? &*screen_ : nullptr; }
    // The close control. False (nothing happens) when no advert is shown or it cannot close yet.
    bool CloseScreen();
    struct BannerView {
        BannerPosition position = BannerPosition::Bottom;
        int creative = 0;  // index into houseBanners
        int loads = 0;     // banners loaded since LoadBanner
    };
    // The banner on screen, or nothing.
    std::optional<BannerView> Banner() const;
    // Advances the network by one frame of `unscaledSeconds`: the worker's clock in lockstep, the
    // countdown of a shown advert unless paused.
    void Tick(float unscaledSeconds);
    // Full-screen adverts shown, and rewards earned, since the start.
    int ShowCount() const { return shows_; }
    int RewardCount() const { return rewards_; }

    const AdNetworkSettings& Settings() const { return settings_; }
    bool Started() const;  // onInitialized has been raised
    bool Consent() const;
    std::map<std::string, std::string> MetaData() const;
    SdkWorker& Worker() { return worker_; }

    // --- callbacks, raised on the worker thread ---
    CallbackList<> onInitialized;
    CallbackList<bool> onRewardedVideoAvailabilityChanged;
    CallbackList<> onRewardedVideoOpened, onRewardedVideoStarted, onRewardedVideoEnded, onRewardedVideoClosed;
    CallbackList<AdPlacementReward> onRewardedVideoRewarded;
    CallbackList<AdError> onRewardedVideoShowFailed;
    CallbackList<> onInterstitialReady;
    CallbackList<AdError> onInterstitialLoadFailed;
    CallbackList<> onInterstitialOpened, onInterstitialShowSucceeded, onInterstitialClosed;
    CallbackList<AdError> onInterstitialShowFailed;
    CallbackList<> onBannerLoaded;
    CallbackList<AdError> onBannerLoadFailed;
    CallbackList<AdImpression> onImpressionSuccess;

private:
    enum class LoadState { None, Loading, Ready };
    struct Slot {  // a full-screen advert being loaded or loaded
        LoadState state = LoadState::None;
        int source = 0, creative = 0;
    };
    struct Fill {
        bool ok = false;
        AdError error;
        int source = 0, creative = 0;
    };
    // Worker thread, with mutex_ held.
    Fill DrawFill(int creatives);
    AdImpression Impression(AdUnit unit, int source, const std::string& placement);
    void LoadRewardedOnWorker();
    void LoadBannerOnWorker(unsigned generation);
    void Fail(CallbackList<AdError>& list, AdErrorCode code, std::string description);
    // Main thread: puts the advert loaded in `slot` on the screen, leaving the slot `after`. False,
    // with `failed` raised, when another advert is showing or none is loaded.
    bool BeginShow(AdUnit unit, Slot& slot, LoadState after, float length, const std::string& placement,
                   CallbackList<AdError>& failed, AdImpression& impression);

    AdNetworkSettings settings_;
    SdkWorker worker_;

    mutable std::mutex mutex_;  // everything below up to screen_ is shared with the worker
    std::mt19937_64 random_;
    bool consent_ = false, initCalled_ = false, started_ = false;
    std::vector<AdUnit> units_;
    std::map<std::string, std::string> metaData_;
    std::string segment_;
    Slot interstitial_, rewarded_;
    bool bannerWanted_ = false;
    unsigned bannerGeneration_ = 0;
    std::optional<BannerView> banner_;
    BannerPosition bannerPosition_ = BannerPosition::Bottom;

    // Main thread only.
    std::optional<Screen> screen_;
    bool paused_ = false;
    int shows_ = 0, rewards_ = 0;
};

}  // namespace engine
