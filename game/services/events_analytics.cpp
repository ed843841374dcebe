/*
 * Turns game moments and advert callbacks into named events with parameters and hands them to the
 * two analytics SDKs. Awake() claims the process-wide slot and stores the SDK pointers that the
 * senders use later; the advert handlers are attached there or, if the ad component does not exist
 * yet, in Start(). An event method builds its parameters, passes them to LogEvent() and, for some
 * events, to LogEventGA(), and calls Flush(). Both senders echo to the console before testing
 * their SDK pointer, so without an SDK the event is still seen in the log and only the report is
 * skipped.
 */
#include "game/services/events_analytics.h"

#include <cstdint>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/ad_network.h"
#include "engine/services/services_system.h"
#include "game/core/saves/saves.h"
#include "game/services/advertising.h"
#include "game/services/advertising_adapter.h"
#include "game/services/process_service.h"

namespace game {

ENGINE_REGISTER_COMPONENT(EventsAnalytics);

namespace {
// dump() would put quotes around a string, so strings are taken bare: "win" prints as win, while
// the number 3 goes through dump() and prints as 3.
std::string ValueText(const engine::AnalyticsParams& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

void Echo(const char* sender, const std::string& name, const engine::AnalyticsParams& params) {
    // Null parameters, the default of both senders, and an empty object have no keys to loop over;
    // without this branch such an event would leave no line at all.
    if (!params.is_object() || params.empty()) {
        engine::Log::Line(std::string(sender) + ": " + name);
        return;
    }
    // For "level_finish" on level 3 with count 7 and result "win" this prints three lines, the
    // first ending in "key: level_number value: 3".
    for (auto& [key, value] : params.items())
        engine::Log::Line(std::string(sender) + ": " + name + " key: " + key + " value: " + ValueText(value));
}

// "building_сomplete" with the Cyrillic small letter es (U+0441) in "сomplete".
constexpr const char* kBuildingComplete = "building_\xD1\x81omplete";
// "升级" ("upgrade").
constexpr const char* kUpgrade = "\xE5\x8D\x87\xE7\xBA\xA7";
}  // namespace

// Both numbers are read from the saves at the moment of the call, so moving an event before or
// after the save is changed alters what it reports.
int EventsAnalytics::LevelNumber() { return Saves::PlayingLevel(); }
int EventsAnalytics::LevelCount() { return Saves::LevelCountTapToPlay().Value(); }

void EventsAnalytics::Awake() {
    // A later copy stops here, before it takes SDK pointers or subscribes; otherwise each advert
    // event would be sent once per copy.
    if (!KeepForProcess(*this, ClaimInstance(this))) return;
    // Kept here: the ad failures are sent from the ad network's thread, which must not look the
    // SDKs up in the world.
    _eventAnalytics = engine::Services::EventAnalytics();
    _gameStats = engine::Services::GameStats();
    // Does nothing if the ad component is not there yet; Start() tries again.
    SubscribeToAds();
}

void EventsAnalytics::Start() {
    // A copy that lost the slot in Awake() must not subscribe from here either.
    if (!HoldsInstance(this)) return;
    SubscribeToAds();  // an ad component made after this sender
    if (engine::AdNetwork* sdk = engine::Services::Ads(); sdk && _gameStats)
        _adCallbacks.push_back(sdk->onImpressionSuccess.Subscribe([stats = _gameStats](const engine::AdImpression& i) {
            stats->AddImpressionEvent(engine::AdNetwork::PlatformName, i);
        }));
}

// Releases the subscriptions held in the list; the two failure callbacks among them capture this
// and must not outlive the component.
void EventsAnalytics::OnDestroy() { _adCallbacks.clear(); }

// May be called more than once. The flag is set only after the ad component was found, so a call
// that came too early leaves the next one free to try, and a call after a success adds no second
// set of handlers.
void EventsAnalytics::SubscribeToAds() {
    Advertising* ads = Advertising::Instance();
    if (_subscribedToAds || !ads) return;
    _subscribedToAds = true;
    Listen(ads->RewardedVideoAdReward, &EventsAnalytics::OnRewardedVideoAdReward);
    Listen(ads->OnRewardedAdOpened, &EventsAnalytics::OnRewardedAdOpened);
    Listen(ads->InterstitialAdOpened, &EventsAnalytics::OnInterstitialAdOpened);
    Listen(ads->InterstitialAdShowSucceeded, &EventsAnalytics::OnInterstitialAdShowSucceeded);
    // Unlike the four handlers above, the failure handlers are attached with Subscribe(), so their
    // subscriptions have to be kept in the list until OnDestroy().
    _adCallbacks.push_back(
        ads->InterstitialAdShowFail.Subscribe([this](const std::string& r) { OnInterstitialAdShowFail(r); }));
    _adCallbacks.push_back(
        ads->RewardedVideoAdFail.Subscribe([this](const std::string& r) { OnRewardedVideoAdFail(r); }));
}

// ---- senders ----------------------------------------------------------------------------------

void EventsAnalytics::LogEvent(const std::string& name, const Params& params) {
    Echo("LogEvent", name, params);
    if (_eventAnalytics) _eventAnalytics->ReportEvent(name, params);
}

void EventsAnalytics::LogEventGA(const std::string& name, const Params& params) {
    Echo("LogEventGA", name, params);
    if (_gameStats) _gameStats->AddDesignEvent(name, params);
}

// Concerns EA alone; GA has no counterpart here. The event methods call it straight after
// reporting, so an event does not wait in the buffer for later ones.
void EventsAnalytics::Flush() {
    if (_eventAnalytics) _eventAnalytics->SendEventsBuffer();
}

// ---- game events ------------------------------------------------------------------------------

void EventsAnalytics::AnalyticsSessionStart() {
    LogEvent("session_start");
    LogEventGA("session_start");
    Flush();
}

void EventsAnalytics::AnalyticsFirstGameStart(const std::string& deviceId) {
    // One parameter object serves both senders, which keeps the keys and values the same in the
    // two SDKs.
    const Params p = {{"appsflyer_device_id", deviceId}};
    LogEvent("bi_install", p);
    LogEventGA("bi_install", p);
    Flush();
}

void EventsAnalytics::AnalyticsEventTapToPlay() {
    LogEvent("level_start", {{"level_number", LevelNumber()}, {"level_count", LevelCount()}});
    Flush();
}

void EventsAnalytics::AnalyticsEventStartLevel() {
    const Params p = {{"level_number", LevelNumber()}};
    LogEvent("game_start_level", p);
    LogEventGA("game_start_level", p);
    Flush();
}

// Common path of the four outcomes below, which differ only in the result text. A new outcome
// needs just another text here, with the event name and keys unchanged.
void EventsAnalytics::LevelFinish(const char* result) {
    LogEvent("level_finish", {{"level_number", LevelNumber()}, {"level_count", LevelCount()}, {"result", result}});
    Flush();
}
void EventsAnalytics::AnalyticsEventWin() { LevelFinish("win"); }
void EventsAnalytics::AnalyticsEventBossWin() { LevelFinish("boss_win"); }
void EventsAnalytics::AnalyticsEventBossNotDefeated() { LevelFinish("boss_not_defeated"); }
void EventsAnalytics::AnalyticsEventLose() { LevelFinish("lose"); }

void EventsAnalytics::AnalyticsEventFailLevel() {
    const Params p = {{"level_number", LevelNumber()}};
    LogEvent("game_fail_level", p);
    LogEventGA("game_fail_level", p);
    Flush();
}

void EventsAnalytics::AnalyticsEventComplete(engine::Vec2 eats) {
    const Params p = {{"level_number", LevelNumber()}, {"burger_count", eats.x}, {"broccoli_count", eats.y}};
    LogEvent("game_complete_level", p);
    LogEventGA("game_complete_level", p);
    Flush();
}

void EventsAnalytics::AnalyticsEventEats(const std::string& levelName, engine::Vec2 eats) {
    LogEvent(levelName, {{"burger", eats.x}, {"broccoli", eats.y}});
    Flush();
}

// The pay type comes before the level in the arguments but after it in the event: ("damage",
// "coins", 4) sends level 4 and pay type "coins". The first two arguments are both strings, so the
// compiler does not notice if they are swapped.
void EventsAnalytics::AnalyticsEventUpgrade(const std::string& skillName, const std::string& typePayUpgrade,
                                            int progressLevelUpgrade) {
    LogEvent(kUpgrade, {{"skill_name", skillName},
                        {"skill_level_number", progressLevelUpgrade},
                        {"skill_pay_type", typePayUpgrade}});
    Flush();
}

void EventsAnalytics::AnalyticsEventChangeSkin() {
    LogEvent("shop", {{"skin_change", "coins"}});
    Flush();
}

void EventsAnalytics::AnalyticsEventBuildingEnter() {
    LogEvent("building_enter", {{"level_number", LevelNumber()}});
    Flush();
}

void EventsAnalytics::AnalyticsEventBuildingExit(int count) {
    LogEvent("building_exit", {{"building", count}});
    Flush();
}

// The name has to come from the constant: typed with a Latin "c" it would look the same but be a
// different event.
void EventsAnalytics::AnalyticsEventBuildingComplete(const std::string& name) {
    LogEvent(kBuildingComplete, {{"building_number", name}, {"current_level_number", LevelNumber()}});
    Flush();
}

// Screen "menu" with position "bottom" gives the placement "menu_bottom"; note that the screen is
// the last argument but the first part of the text.
void EventsAnalytics::AnalyticsBanner(int count, const std::string& position, const std::string& screen) {
    const Params p = {{"placement", screen + "_" + position}, {"count", count}};
    LogEvent("ad_banner_show", p);
    LogEventGA("ad_banner_show", p);
    Flush();
}

// ---- adverts ----------------------------------------------------------------------------------

void EventsAnalytics::OnInterstitialAdShowSucceeded() {
    // Read once, so that the second event and the GA ad event below carry the same placement. The
    // first event has the fixed place "int_win" instead.
    const std::string placement = AdvertisingAdapter::Placement();
    LogEvent("complete_show_interstitial", {{"place", "int_win"}});
    Flush();
    LogEvent("ad_interstitial_show", {{"placement", placement}});
    Flush();
    // GA receives a typed ad event here and not a design event, so this report bypasses
    // LogEventGA() and its console echo.
    if (_gameStats)
        _gameStats->AddAdEvent(engine::GameStatsAdAction::Show, engine::GameStatsAdType::Interstitial,
                               engine::AdNetwork::PlatformName, placement);
}

void EventsAnalytics::OnInterstitialAdOpened() {
    const Params p = {{"placement", AdvertisingAdapter::Placement()}};
    LogEvent("ad_interstitial_start", p);
    LogEventGA("ad_interstitial_start", p);
    Flush();
}

void EventsAnalytics::OnInterstitialAdShowFail(const std::string& reason) {
    const Params p = {{"placement", AdvertisingAdapter::Placement()}, {"fail_reason", reason}};
    LogEvent("ad_interstitial_fail", p);
    LogEventGA("ad_interstitial_fail", p);
    Flush();
}

// Follows the interstitial's success path, except that both EA events carry the actual placement.
void EventsAnalytics::OnRewardedVideoAdReward() {
    const std::string placement = AdvertisingAdapter::Placement();
    LogEvent("complete_show_rewarded", {{"place", placement}});
    Flush();
    LogEvent("ad_rewarded_show", {{"placement", placement}});
    Flush();
    if (_gameStats)
        _gameStats->AddAdEvent(engine::GameStatsAdAction::Show, engine::GameStatsAdType::RewardedVideo,
                               engine::AdNetwork::PlatformName, placement);
}

void EventsAnalytics::OnRewardedAdOpened() {
    const Params p = {{"placement", AdvertisingAdapter::Placement()}};
    LogEvent("ad_rewarded_start", p);
    LogEventGA("ad_rewarded_start", p);
    Flush();
}

// The reason is passed on as the ad component gave it, under the same keys as the interstitial's
// failure.
void EventsAnalytics::OnRewardedVideoAdFail(const std::string& reason) {
    const Params p = {{"placement", AdvertisingAdapter::Placement()}, {"fail_reason", reason}};
    LogEvent("ad_rewarded_fail", p);
    LogEventGA("ad_rewarded_fail", p);
    Flush();
}

}  // namespace game
