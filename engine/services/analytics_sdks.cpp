/*
 * Turns the calls of five SDKs into records in one log per SDK, and with a collector address an
 * outbox per log delivers them. The hub owns the installation record, the writer, the logs and the
 * outboxes, and builds them before the SDK objects, whose constructors look up their log through
 * it. Answers to callers go through Later and arrive on a later frame. The device id and the
 * tracking answer are kept in the installation record, which the SDK objects share. The hub's Tick
 * drives the outboxes and turns a flush request into an early send.
 */
#include "engine/services/analytics_sdks.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/services/ad_network.h"

namespace engine {

namespace {
// A new SDK needs its name here: the hub makes logs from this list alone, and LogOf falls back to
// the first entry for a name it does not find.
const char* const kSdks[] = {AttributionSdk::Name, AnalyticsServiceSdk::Name, EventAnalyticsSdk::Name,
                             GameStatsSdk::Name, SocialSdk::Name};

// Called from the initialiser of folder_, so the directory is made before the installation record
// and the logs get its path. A failure is only logged and the path is returned all the same.
std::string Prepared(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Log::Warning("analytics: cannot create " + folder + ": " + ec.message());
    return folder;
}

// "<install time in ms>-<19 digits>", the usual shape of an attribution device id.
std::string NewDeviceId() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    std::random_device device;
    std::string digits;
    for (int i = 0; i < 19; ++i) digits += char('0' + device() % 10);
    // Keeps the random part from starting with zero: "0427..." becomes "1427...", still 19 digits.
    if (digits[0] == '0') digits[0] = '1';
    return std::to_string(ms) + "-" + digits;
}
}  // namespace

// ---- hub --------------------------------------------------------------------------------------

AnalyticsHub::AnalyticsHub(const std::string& folder, const AnalyticsSettings& settings,
                           const std::string& remoteSource, float remoteTimeoutSeconds)
    : folder_(Prepared(folder)),
      settings_(settings),
      install_(folder_),
      logs_([this] {
          // Uses folder_, install_ and writer_, so these must stay declared before logs_ in the
          // class. The pointers keep each log at a fixed address for the outboxes and SDK objects
          // that refer to it.
          std::vector<std::unique_ptr<AnalyticsLog>> logs;
          for (const char* sdk : kSdks) logs.push_back(std::make_unique<AnalyticsLog>(sdk, folder_, install_, writer_));
          return logs;
      }()),
      outboxes_([this] {
          // Box i belongs to log i, which OutboxOf relies on. Without a collector address the list
          // stays empty.
          std::vector<std::unique_ptr<AnalyticsOutbox>> boxes;
          if (!settings_.collectorUrl.empty())
              for (auto& log : logs_) boxes.push_back(std::make_unique<AnalyticsOutbox>(*log, install_, settings_));
          return boxes;
      }()),
      remote_(std::filesystem::path(folder_).parent_path().string() + "/remote_config.json", remoteSource,
              remoteTimeoutSeconds),
      attribution_(*this),
      analyticsService_(*this),
      eventAnalytics_(*this),
      gameStats_(*this, remote_),
      social_(*this),
      tracking_(*this) {}

// The body runs before any member is destroyed, so the logs and the installation record still
// exist while the writer finishes.
AnalyticsHub::~AnalyticsHub() { writer_.Flush(); }

AnalyticsLog& AnalyticsHub::LogOf(const std::string& sdk) {
    for (auto& l : logs_)
        if (l->Sdk() == sdk) return *l;
    return *logs_.front();  // every caller names one of kSdks
}

AnalyticsOutbox* AnalyticsHub::OutboxOf(const std::string& sdk) {
    for (std::size_t i = 0; i < outboxes_.size(); ++i)
        if (logs_[i]->Sdk() == sdk) return outboxes_[i].get();
    return nullptr;
}

// The flush request is taken even when there are no outboxes, so it does not stay set. An early
// send happens in two steps: remember how far the log writer has to get, then call FlushSoon once
// it is there.
void AnalyticsHub::Tick() {
    const bool flush = eventAnalytics_.TakeFlush();
    if (outboxes_.empty()) return;
    // What was just logged must be in its file before it can be sent; the frame does not wait.
    if (flush) flushWhenWritten_ = writer_.Appended();
    // If Appended() gave 12 and Written() is 9, this waits for a later frame; at 12 the box is
    // told to send. A new flush request in between replaces the 12 with the newer position.
    if (flushWhenWritten_ && writer_.Written() >= *flushWhenWritten_) {
        flushWhenWritten_.reset();
        if (AnalyticsOutbox* box = OutboxOf(EventAnalyticsSdk::Name)) box->FlushSoon();
    }
    // Runs after FlushSoon, so a flush that has just become due can go out in this same frame.
    for (auto& box : outboxes_) box->Tick();
}

// The weak pointer expires with the hub, and the call is then dropped. This also covers the SDK
// objects whose `this` is captured, as they are members of the hub; whatever a caller's own
// callback captures is not covered. An SDK constructor must not call this, because alive_ is
// declared after the SDK objects and does not exist yet.
void AnalyticsHub::Later(std::function<void()> f) {
    MainThread::Post([alive = std::weak_ptr<bool>(alive_), f = std::move(f)] {
        if (alive.lock()) f();
    });
}

// ---- attribution ------------------------------------------------------------------------------

AttributionSdk::AttributionSdk(AnalyticsHub& hub) : hub_(hub), log_(hub.LogOf(Name)) {
    // An empty string counts as no id yet; a new one is then stored at once so that the next run
    // reads the same id.
    deviceId_ = hub.Install().Get("attributionDeviceId");
    if (deviceId_.empty()) {
        deviceId_ = NewDeviceId();
        hub.Install().Set("attributionDeviceId", deviceId_);
    }
}

// Must precede Start, which reads the application id and the conversion flag. An empty key leaves
// the SDK uninitialised, and Start then refuses; the key itself is not kept.
void AttributionSdk::Init(const std::string& devKey, const std::string& appId, bool conversionCallbacks) {
    if (devKey.empty()) {
        Log::Warning("attribution: no developer key; not initialised");
        return;
    }
    initialized_ = true;
    appId_ = appId;
    conversion_ = conversionCallbacks;
}

void AttributionSdk::Start() {
    if (!initialized_) {
        Log::Warning("attribution: started before it was initialised; nothing is attributed");
        return;
    }
    if (started_) return;
    started_ = true;
    // Records the tracking status as it is now; an answer given after Start does not change this
    // record.
    log_.Append("start", {{"app_id", appId_}, {"debug", debug_}, {"device_id", deviceId_},
                          {"tracking", EnumName(hub_.Tracking().Status())}},
                "sdk");
    if (!conversion_) return;
    const std::string status = hub_.Settings().conversionStatus;
    const bool firstLaunch = hub_.Install().Session() == 1;
    hub_.Later([this, status, firstLaunch] {
        // Just these two spellings count as success. Any other text is taken as the reason for
        // failure: "Timeout" raises "conversion data unavailable: Timeout".
        if (status != "Organic" && status != "Non-organic") {
            onConversionDataFail.Raise("conversion data unavailable: " + status);
            return;
        }
        // Listeners get JSON text, such as {"af_status":"Organic","is_first_launch":true}.
        nlohmann::json data = {{"af_status", status}, {"is_first_launch", firstLaunch}};
        onConversionDataSuccess.Raise(data.dump());
    });
}

// Values stay text, so "3" is logged as a string and not as a number. Starting from an object
// gives an event without parameters {} instead of null.
void AttributionSdk::SendEvent(const std::string& name, const std::map<std::string, std::string>& params) {
    AnalyticsParams p = AnalyticsParams::object();
    for (auto& [k, v] : params) p[k] = v;
    log_.Append(name, p);
}

// ---- analytics service ------------------------------------------------------------------------

AnalyticsServiceSdk::AnalyticsServiceSdk(AnalyticsHub& hub) : hub_(hub), log_(hub.LogOf(Name)) {}

// Available() changes in the posted step, not in this call. It is set before `done` runs, so the
// callback can already rely on it.
void AnalyticsServiceSdk::CheckAndFixDependencies(std::function<void(const std::string&)> done) {
    const std::string status = hub_.Settings().dependencyStatus;
    hub_.Later([this, status, done = std::move(done)] {
        available_ = status == "Available";
        log_.Append("dependencies", {{"status", status}}, "sdk");
        if (done) done(status);
    });
}

void AnalyticsServiceSdk::LogEvent(const std::string& name, const AnalyticsParams& params) {
    log_.Append(name, params);
}

// ---- event analytics --------------------------------------------------------------------------

EventAnalyticsSdk::EventAnalyticsSdk(AnalyticsHub& hub) : log_(hub.LogOf(Name)) {}

void EventAnalyticsSdk::Activate(const std::string& apiKey) {
    // Logs whether a key was given, not the key.
    log_.Append("activate", {{"api_key_set", !apiKey.empty()}}, "sdk");
}

void EventAnalyticsSdk::ReportEvent(const std::string& name, const AnalyticsParams& params) {
    log_.Append(name, params);
}

// ---- game statistics --------------------------------------------------------------------------

GameStatsSdk::GameStatsSdk(AnalyticsHub& hub, RemoteConfigSource& remote)
    : hub_(hub), log_(hub.LogOf(Name)), remote_(remote) {}

// initCalled_ stops a second call during the frames before the answer, when initialized_ is still
// false. Being initialised says nothing about the remote configuration, which has its own
// IsRemoteConfigsReady.
void GameStatsSdk::Initialize() {
    if (initCalled_) return;
    initCalled_ = true;
    log_.Append("initialize", AnalyticsParams::object(), "sdk");
    remote_.Fetch();
    hub_.Later([this] {
        initialized_ = true;
        onInitialized.Raise();
    });
}

void GameStatsSdk::AddDesignEvent(const std::string& eventId, const AnalyticsParams& fields) {
    log_.Append(eventId, fields, "design");
}

void GameStatsSdk::AddAdEvent(GameStatsAdAction action, GameStatsAdType type, const std::string& adSdkName,
                              const std::string& placement) {
    log_.Append("ad", {{"action", EnumName(action)}, {"type", EnumName(type)}, {"sdk", adSdkName},
                       {"placement", placement}},
                "ad");
}

// Two different networks are logged: the name passed in goes under "mediation", the one inside the
// impression under "ad_network".
void GameStatsSdk::AddImpressionEvent(const std::string& adNetworkName, const AdImpression& i) {
    log_.Append("impression", {{"mediation", adNetworkName}, {"ad_unit", i.adUnit}, {"ad_network", i.adNetwork},
                               {"instance", i.instanceName}, {"placement", i.placement}, {"revenue", i.revenue},
                               {"precision", i.precision}},
                "impression");
}

std::string GameStatsSdk::GetRemoteConfigsValueAsString(const std::string& key, const std::string& fallback) const {
    return remote_.Get(key, fallback);
}

bool GameStatsSdk::IsRemoteConfigsReady() const { return remote_.Ready(); }

// This is the source's own event, so handlers added here and through RemoteConfig() share one
// list.
Event<>& GameStatsSdk::OnRemoteConfigsUpdated() { return remote_.onUpdated; }

// ---- social -----------------------------------------------------------------------------------

SocialSdk::SocialSdk(AnalyticsHub& hub) : hub_(hub), log_(hub.LogOf(Name)) {}

void SocialSdk::InitAudienceNetwork() { log_.Append("audience_network_init", AnalyticsParams::object(), "sdk"); }

void SocialSdk::Init(std::function<void()> done) {
    if (initialized_) {
        // An empty function must not be posted, since calling it would throw.
        if (done) hub_.Later(std::move(done));
        return;
    }
    if (initCalled_) return;
    initCalled_ = true;
    hub_.Later([this, done = std::move(done)] {
        // Set before `done` runs, so that the callback can call ActivateApp straight away.
        initialized_ = true;
        log_.Append("init", AnalyticsParams::object(), "sdk");
        if (done) done();
    });
}

void SocialSdk::ActivateApp() {
    if (!initialized_) {
        Log::Warning("social: app activation before the SDK is initialised; not reported");
        return;
    }
    // Read anew at each activation. Both conditions are needed: with collection enabled but
    // tracking denied, the record says false.
    const bool tracked = hub_.Tracking().Status() == TrackingStatus::Authorized;
    log_.Append("activate_app", {{"advertiser_id_collected", advertiserId_ && tracked}});
}

void SocialSdk::SetAdvertiserIdCollectionEnabled(bool enabled) {
    advertiserId_ = enabled;
    log_.Append("advertiser_id_collection", {{"enabled", enabled}}, "sdk");
}

// ---- tracking consent -------------------------------------------------------------------------

TrackingConsent::TrackingConsent(AnalyticsHub& hub) : hub_(hub) {}

float TrackingConsent::OsVersion() const { return hub_.Settings().osVersion; }

// A missing answer, or stored text that names no status, counts as not determined, so the next
// Request asks again.
TrackingStatus TrackingConsent::Status() const {
    return EnumFromName<TrackingStatus>(hub_.Install().Get("tracking")).value_or(TrackingStatus::NotDetermined);
}

// The settings' answer is used only while nothing is determined; once stored, a changed
// trackingAnswer has no effect on this installation. An answer that names no status becomes
// Denied.
void TrackingConsent::Request(std::function<void(TrackingStatus)> done) {
    if (Status() == TrackingStatus::NotDetermined) {
        auto answer = EnumFromName<TrackingStatus>(hub_.Settings().trackingAnswer).value_or(TrackingStatus::Denied);
        hub_.Install().Set("tracking", EnumName(answer));
    }
    // Read back from the record, so the callback gets what Status() reports at the time of the
    // call.
    TrackingStatus status = Status();
    hub_.Later([done = std::move(done), status] {
        if (done) done(status);
    });
}

}  // namespace engine
