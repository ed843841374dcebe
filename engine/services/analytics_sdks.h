#pragma once
// Stand-ins for the five analytics SDKs the game reports to, and the operating system's tracking
// request. Each SDK writes its events to its own log (AnalyticsLog: analytics/<sdk>.jsonl) and,
// with a collector address in settings/analytics.json, delivers them (AnalyticsOutbox). Their
// own start-up steps are logged too, with the category "sdk"; keys given to them never are.
//
// Threads: the calls that send events (SendEvent, LogEvent, ReportEvent, SendEventsBuffer,
// Add*Event) may come from any thread, since some arrive in the ad network's callbacks. The other
// calls are made on the main thread, and every answer (Event, callback) comes on the main thread
// on a later frame, as it would from a real SDK.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/enum.h"
#include "engine/core/event.h"
#include "engine/services/analytics_log.h"
#include "engine/services/analytics_outbox.h"
#include "engine/services/analytics_settings.h"
#include "engine/services/remote_config.h"

namespace engine {

struct AdImpression;
class AnalyticsHub;

// An attribution SDK: install attribution, events with text parameters, a device id.
class AttributionSdk {
public:
    static constexpr const char* Name = "attribution";
    explicit AttributionSdk(AnalyticsHub& hub);
    void SetDebug(bool debug) { debug_ = debug; }
    // The developer key is required; the application id may be empty. With conversion callbacks,
    // the install's conversion data is reported after Start.
    void Init(const std::string& devKey, const std::string& appId, bool conversionCallbacks);
    void Start();
    bool Started() const { return started_; }
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& params);
    // Stable for the installation.
    const std::string& DeviceId() const { return deviceId_; }

    Event<const std::string&> onConversionDataSuccess, onConversionDataFail, onAppOpenAttribution,
        onAppOpenAttributionFailure;

private:
    AnalyticsHub& hub_;
    AnalyticsLog& log_;
    std::string deviceId_, appId_;
    bool debug_ = false, initialized_ = false, conversion_ = false, started_ = false;
};

// An analytics service: a dependency check, then events with typed parameters.
class AnalyticsServiceSdk {
public:
    static constexpr const char* Name = "analytics_service";
    explicit AnalyticsServiceSdk(AnalyticsHub& hub);
    // Answers "Available", or why the service cannot run, on a later frame.
    void CheckAndFixDependencies(std::function<void(const std::string& status)> done);
    bool Available() const { return available_; }
    void LogEvent(const std::string& name, const AnalyticsParams& params = nullptr);

private:
    AnalyticsHub& hub_;
    AnalyticsLog& log_;
    bool available_ = false;
};

// An event-analytics SDK: events with parameter maps, sent in batches, or at once on a flush.
class EventAnalyticsSdk {
public:
    static constexpr const char* Name = "event_analytics";
    explicit EventAnalyticsSdk(AnalyticsHub& hub);
    void Activate(const std::string& apiKey);
    void ReportEvent(const std::string& name, const AnalyticsParams& params = nullptr);
    // Sends what waits now rather than at the next batch.
    void SendEventsBuffer() { flush_ = true; }
    bool TakeFlush() { return flush_.exchange(false); }

private:
    AnalyticsLog& log_;
    std::atomic<bool> flush_{false};
};

ENGINE_ENUM(GameStatsAdAction, Clicked, Show, FailedShow, RewardReceived, Request, Loaded)
ENGINE_ENUM(GameStatsAdType, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner)

// A game-statistics SDK: design events, ad events, impression revenue, and the remote
// configuration (fetched when it is initialised).
class GameStatsSdk {
public:
    static constexpr const char* Name = "game_stats";
    GameStatsSdk(AnalyticsHub& hub, RemoteConfigSource& remote);
    // onInitialized follows on a later frame; the remote configuration is fetched.
    void Initialize();
    bool IsInitialized() const { return initialized_; }
    Event<> onInitialized;

    void AddDesignEvent(const std::string& eventId, const AnalyticsParams& fields = nullptr);
    void AddAdEvent(GameStatsAdAction action, GameStatsAdType type, const std::string& adSdkName,
                    const std::string& placement);
    void AddImpressionEvent(const std::string& adNetworkName, const AdImpression& impression);

    std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& fallback) const;
    bool IsRemoteConfigsReady() const;
    // A delivered document, as RemoteConfigSource::onUpdated.
    Event<>& OnRemoteConfigsUpdated();
    RemoteConfigSource& RemoteConfigs() { return remote_; }

private:
    AnalyticsHub& hub_;
    AnalyticsLog& log_;
    RemoteConfigSource& remote_;
    bool initCalled_ = false, initialized_ = false;
};

// A social network's SDK: started, reports app activations, collects the advertiser id.
class SocialSdk {
public:
    static constexpr const char* Name = "social";
    explicit SocialSdk(AnalyticsHub& hub);
    // The network's own ad SDK.
    void InitAudienceNetwork();
    // `done` runs on a later frame, once initialised.
    void Init(std::function<void()> done = {});
    bool IsInitialized() const { return initialized_; }
    void ActivateApp();
    void SetAdvertiserIdCollectionEnabled(bool enabled);

private:
    AnalyticsHub& hub_;
    AnalyticsLog& log_;
    bool initCalled_ = false, initialized_ = false, advertiserId_ = false;
};

ENGINE_ENUM(TrackingStatus, NotDetermined, Restricted, Denied, Authorized)

// The operating system's request for tracking authorisation. The player is asked once per
// installation (the answer is settings' trackingAnswer); later requests get that answer again.
class TrackingConsent {
public:
    explicit TrackingConsent(AnalyticsHub& hub);
    float OsVersion() const;
    TrackingStatus Status() const;
    // `done` gets the status on a later frame.
    void Request(std::function<void(TrackingStatus)> done);

private:
    AnalyticsHub& hub_;
};

// The analytics stand-ins of one run, their logs, outboxes and the installation record.
class AnalyticsHub {
public:
    // `folder`: where the logs go (analytics/ in the data folder), created when missing.
    AnalyticsHub(const std::string& folder, const AnalyticsSettings& settings, const std::string& remoteSource,
                 float remoteTimeoutSeconds);
    ~AnalyticsHub();  // every logged event is in its file

    // Main thread, every frame: deliveries.
    void Tick();
    // Returns once every event logged so far is in its file.
    void Flush() { writer_.Flush(); }

    AttributionSdk& Attribution() { return attribution_; }
    AnalyticsServiceSdk& AnalyticsService() { return analyticsService_; }
    EventAnalyticsSdk& EventAnalytics() { return eventAnalytics_; }
    GameStatsSdk& GameStats() { return gameStats_; }
    SocialSdk& Social() { return social_; }
    TrackingConsent& Tracking() { return tracking_; }
    RemoteConfigSource& RemoteConfig() { return remote_; }

    AnalyticsInstall& Install() { return install_; }
    const AnalyticsSettings& Settings() const { return settings_; }
    const std::string& Folder() const { return folder_; }
    AnalyticsLog& LogOf(const std::string& sdk);
    AnalyticsOutbox* OutboxOf(const std::string& sdk);  // null without a collector
    // Runs `f` on the main thread on a later frame, unless the hub is gone by then.
    void Later(std::function<void()> f);

private:
    const std::string folder_;
    const AnalyticsSettings settings_;
    AnalyticsInstall install_;
    AnalyticsWriter writer_;
    std::vector<std::unique_ptr<AnalyticsLog>> logs_;
    std::vector<std::unique_ptr<AnalyticsOutbox>> outboxes_;
    RemoteConfigSource remote_;
    AttributionSdk attribution_;
    AnalyticsServiceSdk analyticsService_;
    EventAnalyticsSdk eventAnalytics_;
    GameStatsSdk gameStats_;
    SocialSdk social_;
    TrackingConsent tracking_;
    std::optional<std::uint64_t> flushWhenWritten_;  // a flush waits for the writer to reach this
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
