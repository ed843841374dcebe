#pragma once
// The analytics sender: one operation per game event, each forwarding to the event-analytics SDK
// ("EA") and, for some, the game-statistics SDK ("GA") with the event's exact name and parameter
// keys, which outside dashboards read. A process-wide singleton; callers test Instance() and send
// nothing without it.
//
//   if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventWin();
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_singleton.h"
#include "engine/services/analytics_log.h"
#include "engine/services/callback_list.h"

namespace engine {
class EventAnalyticsSdk;
class GameStatsSdk;
}  // namespace engine

namespace game {

class EventsAnalytics : public engine::Component, public engine::SceneSingleton<EventsAnalytics> {
public:
    using Params = engine::AnalyticsParams;  // keys in the order given; null: no parameters

    // "session_start" (EA, GA): every start of the level scene, once the statistics SDK is up.
    void AnalyticsSessionStart();
    // "bi_install" {"appsflyer_device_id"} (EA, GA): the first start of the installation.
    void AnalyticsFirstGameStart(const std::string& deviceId);
    // "level_start" {"level_number", "level_count"} (EA): the first tap, after the tap was counted.
    void AnalyticsEventTapToPlay();
    // "game_start_level" {"level_number"} (EA, GA): right after "level_start".
    void AnalyticsEventStartLevel();
    // "level_finish" {"level_number", "level_count", "result"} (EA) with "win" (the regular
    // finish, before the win is counted), "boss_win", "boss_not_defeated" (the fight) or "lose"
    // (death on the track).
    void AnalyticsEventWin();
    void AnalyticsEventBossWin();
    void AnalyticsEventBossNotDefeated();
    void AnalyticsEventLose();
    // "game_fail_level" {"level_number"} (EA, GA): the hub's lose reaction.
    void AnalyticsEventFailLevel();
    // "game_complete_level" {"level_number", "burger_count", "broccoli_count"} (EA, GA); eats.x
    // burgers, eats.y broccoli.
    void AnalyticsEventComplete(engine::Vec2 eats);
    // `levelName` ("level_3") {"burger", "broccoli"} (EA): the same win, for the first levels.
    void AnalyticsEventEats(const std::string& levelName, engine::Vec2 eats);
    // "升级" {"skill_name": "damage"|"distance"|"income", "skill_level_number": the new level,
    // "skill_pay_type": "coins"|"ads"} (EA): each upgrade bought, after its level was raised.
    void AnalyticsEventUpgrade(const std::string& skillName, const std::string& typePayUpgrade,
                               int progressLevelUpgrade);
    // "shop" {"skin_change": "coins"} (EA): a skin won by the store's coin roulette.
    void AnalyticsEventChangeSkin();
    // "building_enter" {"level_number"} (EA): the meta scene starts.
    void AnalyticsEventBuildingEnter();
    // "building_exit" {"building": built during the visit} (EA): the meta-game is left.
    void AnalyticsEventBuildingExit(int count);
    // "building_сomplete" (Cyrillic "с") {"building_number": name, "current_level_number"} (EA).
    void AnalyticsEventBuildingComplete(const std::string& name);
    // "ad_banner_show" {"placement": screen + "_" + position, "count"} (EA, GA).
    void AnalyticsBanner(int count, const std::string& position, const std::string& screen);

    // The ad component's events (subscribed while this sender is the instance).
    void OnRewardedVideoAdReward();
    void OnRewardedAdOpened();
    void OnInterstitialAdOpened();
    void OnInterstitialAdShowSucceeded();
    // These two come on the ad network's thread.
    void OnInterstitialAdShowFail(const std::string& reason);
    void OnRewardedVideoAdFail(const std::string& reason);

    // The two senders: one console line per parameter ("LogEvent: name key: k value: v"), or one
    // with the name alone. LogEvent reports to EA, LogEventGA to GA as a design event.
    void LogEvent(const std::string& name, const Params& params = nullptr);
    void LogEventGA(const std::string& name, const Params& params = nullptr);
    // EA sends what it buffered now.
    void Flush();

    // The level being played (or just finished, before the win is counted) and the runs started.
    static int LevelNumber();
    static int LevelCount();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SubscribeToAds();
    void LevelFinish(const char* result);

    bool _subscribedToAds = false;
    engine::EventAnalyticsSdk* _eventAnalytics = nullptr;  // of this world; null without a data folder
    engine::GameStatsSdk* _gameStats = nullptr;
    std::vector<engine::CallbackSubscription> _adCallbacks;
};

}  // namespace game
