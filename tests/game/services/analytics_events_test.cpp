// What the analytics SDKs receive: each event of the sender with its exact name and keys (in
// order), the milestones, the ad events of real adverts, and a scripted session of five levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/core/game_events.h"
#include "game/services/ad_mediation_adapter.h"
#include "game/services/ad_placements.h"
#include "game/services/advertising_adapter.h"
#include "game/services/analytic_events.h"
#include "game/services/events_analytics.h"
#include "tests/game/services/services_fixture.h"

namespace game::services_test {
namespace {

// {"name": ..., "params": ...} of each logged line after the first `from`, as text.
std::vector<std::string> Lines(const std::string& sdk, std::size_t from = 0) {
    // Copies the part of one SDK's log that starts at index `from`. Callers take the log's size
    // before an action and pass it here, so only the lines that action added come back; a `from`
    // equal to the size gives an empty list.
    std::vector<std::string> out;
    auto events = test::LoggedEvents(sdk);
    for (std::size_t i = from; i < events.size(); ++i) {
        // Each line is rebuilt with the name first and the params second, and other fields such as
        // the category are dropped. The result is compared as text, so the order of the keys
        // inside the params counts as well as their values.
        engine::AnalyticsParams line = {{"name", events[i]["name"]}};
        // Missing and empty params are both left out, so an event without parameters reads as just
        // {"name":"session_start"}.
        if (events[i].contains("params") && !events[i]["params"].empty()) line["params"] = events[i]["params"];
        out.push_back(line.dump());
    }
    return out;
}

// Table test: each row sends one event through the same component and states the exact lines that
// each of the two SDKs must gain from it.
TEST(EventsAnalyticsTest, EveryEventGoesOutWithItsNameAndKeysInOrder) {
    struct Case {
        const char* what;
        std::function<void(EventsAnalytics&)> send;
        // An empty list is a check too: it demands that this SDK receives nothing for the event,
        // as game_stats does for the tap and the win.
        std::vector<std::string> ea, ga;  // what each SDK receives
    };
    // This fragment is spliced into the expected texts of the rows that carry the current level.
    // The number 3 follows from the two completed levels saved further down.
    const std::string L3 = R"("level_number":3)";
    // The texts fix number types as well as names: the food counts are sent as floating point, so
    // 4 is written 4.0, while level numbers and counts stay whole. Names are compared byte for
    // byte, including the non-ASCII one of the upgrade event, so copy them rather than retype
    // them.
    const std::vector<Case> cases = {
        {"session", [](EventsAnalytics& a) { a.AnalyticsSessionStart(); },
         {R"({"name":"session_start"})"}, {R"({"name":"session_start"})"}},
        {"install", [](EventsAnalytics& a) { a.AnalyticsFirstGameStart("17-42"); },
         {R"({"name":"bi_install","params":{"appsflyer_device_id":"17-42"}})"},
         {R"({"name":"bi_install","params":{"appsflyer_device_id":"17-42"}})"}},
        {"tap", [](EventsAnalytics& a) { a.AnalyticsEventTapToPlay(); },
         {R"({"name":"level_start","params":{)" + L3 + R"(,"level_count":7}})"}, {}},
        {"start", [](EventsAnalytics& a) { a.AnalyticsEventStartLevel(); },
         {R"({"name":"game_start_level","params":{)" + L3 + "}}"},
         {R"({"name":"game_start_level","params":{)" + L3 + "}}"}},
        {"win", [](EventsAnalytics& a) { a.AnalyticsEventWin(); },
         {R"({"name":"level_finish","params":{)" + L3 + R"(,"level_count":7,"result":"win"}})"}, {}},
        {"boss win", [](EventsAnalytics& a) { a.AnalyticsEventBossWin(); },
         {R"({"name":"level_finish","params":{)" + L3 + R"(,"level_count":7,"result":"boss_win"}})"}, {}},
        {"boss lost", [](EventsAnalytics& a) { a.AnalyticsEventBossNotDefeated(); },
         {R"({"name":"level_finish","params":{)" + L3 + R"(,"level_count":7,"result":"boss_not_defeated"}})"}, {}},
        {"death", [](EventsAnalytics& a) { a.AnalyticsEventLose(); },
         {R"({"name":"level_finish","params":{)" + L3 + R"(,"level_count":7,"result":"lose"}})"}, {}},
        {"fail", [](EventsAnalytics& a) { a.AnalyticsEventFailLevel(); },
         {R"({"name":"game_fail_level","params":{)" + L3 + "}}"},
         {R"({"name":"game_fail_level","params":{)" + L3 + "}}"}},
        {"complete", [](EventsAnalytics& a) { a.AnalyticsEventComplete({4, 1}); },
         {R"({"name":"game_complete_level","params":{)" + L3 + R"(,"burger_count":4.0,"broccoli_count":1.0}})"},
         {R"({"name":"game_complete_level","params":{)" + L3 + R"(,"burger_count":4.0,"broccoli_count":1.0}})"}},
        {"eats", [](EventsAnalytics& a) { a.AnalyticsEventEats("level_3", {4, 1}); },
         {R"({"name":"level_3","params":{"burger":4.0,"broccoli":1.0}})"}, {}},
        {"upgrade", [](EventsAnalytics& a) { a.AnalyticsEventUpgrade("distance", "ads", 4); },
         {R"({"name":"升级","params":{"skill_name":"distance","skill_level_number":4,"skill_pay_type":"ads"}})"}, {}},
        {"skin", [](EventsAnalytics& a) { a.AnalyticsEventChangeSkin(); },
         {R"({"name":"shop","params":{"skin_change":"coins"}})"}, {}},
        {"enter", [](EventsAnalytics& a) { a.AnalyticsEventBuildingEnter(); },
         {R"({"name":"building_enter","params":{)" + L3 + "}}"}, {}},
        {"exit", [](EventsAnalytics& a) { a.AnalyticsEventBuildingExit(2); },
         {R"({"name":"building_exit","params":{"building":2}})"}, {}},
        {"built", [](EventsAnalytics& a) { a.AnalyticsEventBuildingComplete("room_sofa"); },
         {R"({"name":"building_сomplete","params":{"building_number":"room_sofa","current_level_number":3}})"}, {}},
        {"banner", [](EventsAnalytics& a) { a.AnalyticsBanner(4, "BOTTOM", "GamePlayPanel"); },
         {R"({"name":"ad_banner_show","params":{"placement":"GamePlayPanel_BOTTOM","count":4}})"},
         {R"({"name":"ad_banner_show","params":{"placement":"GamePlayPanel_BOTTOM","count":4}})"}},
    };
    // No scene is loaded here. The component is placed in an empty world, so the only events
    // between two readings of the log are the ones a row sends.
    test::GameTestWorld world;
    EventsAnalytics* analytics = test::PlaceAnalytics(world.World());
    // Two completed levels make the level being played number 3, which is what every
    // "level_number" in the table expects.
    Saves::LevelComplete().SetValue(2);
    // The tap row reports 7 and so do the win rows after it, so sending the tap event does not
    // itself advance this counter.
    Saves::LevelCountTapToPlay().SetValue(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two logs grow at different rates, because several events go to one SDK only. Each
        // therefore needs its own starting index, taken again for every row just before the send.
        const std::size_t ea = test::LoggedEvents("event_analytics").size(), ga = test::LoggedEvents("game_stats").size();
        c.send(*analytics);
        // Whole lists are compared, so a duplicate or an additional event fails the row just as a
        // wrong name does.
        EXPECT_EQ(Lines("event_analytics", ea), c.ea);
        EXPECT_EQ(Lines("game_stats", ga), c.ga);
    }
}

// Milestones fall on multiples of five up to a limit that differs by kind: 20 for levels, 10 for
// rewarded videos and 15 for interstitials. The rows try the limit, the next multiple past it, and
// for two kinds a number that is no multiple of five.
TEST(EventsAnalyticsTest, MilestonesGoToTheAttributionAndAnalyticsServiceAtEveryFifthStepUpToTheirLimit) {
    test::GameTestWorld world;
    struct Case {
        const char* what;
        std::function<void(int)> reach;  // the count reaching `n`
        int n;
        const char* event;               // "" when none
    };
    // A level milestone depends on the number passed in, so this case needs no saved counter,
    // unlike the two below.
    auto level = [](int n) { AnalyticEvents::NotifyLevelCompleted(n); };
    auto rewarded = [](int n) {
        // The success call adds one to the saved count before the milestone is judged, so the
        // count is set one short. For n = 10 it is saved as 9 and the call brings it to 10, which
        // sends af_ad_reward10.
        Saves::RewardVideoCount().SetValue(n - 1);
        AnalyticEvents::RewardedAdSucceeded();
    };
    auto interstitial = [](int n) {
        // One short again: for n = 20 the save holds 19, the call makes it 20, and nothing is sent
        // because 20 is past the limit of 15.
        Saves::InterstitialVideoCount().SetValue(n - 1);
        AnalyticEvents::InterstitialAdSucceeded();
    };
    // The order of the rows matters to the checks after the loop, which read the counters as the
    // last rewarded row and the last interstitial row left them.
    const Case cases[] = {
        {"level", level, 5, "af_level_achieved5"},     {"level", level, 20, "af_level_achieved20"},
        {"level", level, 4, ""},                       {"level", level, 25, ""},
        {"rewarded", rewarded, 5, "af_ad_reward5"},    {"rewarded", rewarded, 10, "af_ad_reward10"},
        {"rewarded", rewarded, 15, ""},                {"rewarded", rewarded, 7, ""},
        {"interstitial", interstitial, 15, "af_ad_interstitial15"}, {"interstitial", interstitial, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.n));
        // Both services keep their log across rows, so the starting indexes are taken afresh
        // before each count is reached.
        const std::size_t at = test::LoggedEvents("attribution").size(), as = test::LoggedEvents("analytics_service").size();
        c.reach(c.n);
        // An empty event name becomes an empty list, meaning no line at all. Otherwise exactly one
        // line is expected, with a name and no params.
        const std::vector<std::string> expected =
            *c.event ? std::vector<std::string>{engine::AnalyticsParams{{"name", c.event}}.dump()} : std::vector<std::string>{};
        EXPECT_EQ(Lines("attribution", at), expected);
        EXPECT_EQ(Lines("analytics_service", as), expected);
    }
    // The last rewarded row saved 6 and reported one success. The count still rose to 7, so
    // counting goes on when no milestone is due.
    EXPECT_EQ(Saves::RewardVideoCount().Value(), 7);
    EXPECT_EQ(Saves::InterstitialVideoCount().Value(), 20);
}

// Runs the booted game with its services, with the interstitial pause cut to one second before
// each test body starts.
class GameAnalyticsTest : public GameWithServices {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on a
        // booted game and a valid ad component.
        ASSERT_TRUE(Boot());
        world.Seconds(0.5f);
        // A short pause between interstitials so that a session of a few seconds gets several.
        auto* ads = dynamic_cast<AdMediationAdapter*>(Advertising::Instance());
        // The cast gives null both when there is no instance and when it is of another type, so it
        // is checked before it is used.
        ASSERT_NE(ads, nullptr);
        // The new length is set before the timer is started, and the 1.1 seconds that follow
        // outlast it. An interstitial is therefore no longer held back by the timer when the test
        // body begins.
        ads->SetInterstitialTimer(1);
        ads->StartInterstitialTimer();
        world.Seconds(1.1f);
    }
    // Returns the names from the whole log since boot, not from a starting index, so lists built
    // on it begin with the install and the first session.
    std::vector<std::string> Names(const std::string& sdk = "event_analytics") {
        return test::EventNames(test::LoggedEvents(sdk));
    }
};

TEST_F(GameAnalyticsTest, TheInstallIsReportedOnceAndEveryLoadOfTheLevelSceneStartsASession) {
    // Reads the log again on every call, so the same lambda serves before and after the restart.
    auto count = [&](const std::string& name) {
        const auto names = Names();
        return std::count(names.begin(), names.end(), name);
    };
    EXPECT_EQ(count("bi_install"), 1);
    EXPECT_EQ(count("session_start"), 1);
    // The restart loads the level scene again. The counts are read only after the start state has
    // come back and a few more frames have run, so that the second session_start has been logged.
    GameEvents::OnRestartGame.Raise();
    ASSERT_TRUE(WaitForStart());
    world.Frames(5);
    EXPECT_EQ(count("bi_install"), 1);
    EXPECT_EQ(count("session_start"), 2);
    // The first entry of the whole log must be the install, which puts it ahead of the first
    // session_start. Its device id has to be the one the attribution service gives.
    const auto first = test::LoggedEvents().front();
    EXPECT_EQ(first["name"], "bi_install");
    EXPECT_EQ(first["params"]["appsflyer_device_id"], engine::Services::Attribution()->DeviceId());
}

TEST_F(GameAnalyticsTest, AdvertsReportTheirStartShowAndRevenueWithThePlacement) {
    // With four levels completed the current one is past level 3, the first that may show an
    // interstitial.
    Saves::LevelComplete().SetValue(4);
    const std::size_t ea = test::LoggedEvents().size(), ga = test::LoggedEvents("game_stats").size();
    // The return value says whether an interstitial was really asked for. Without this check a
    // refusal would only show up later as a puzzling gap in the events.
    ASSERT_TRUE(AdPlacements::TryWinInterstitial(WinInterstitialMoment::RegularFinish));
    ASSERT_TRUE(test::WatchAdvert(world));
    world.Seconds(0.5f);
    // The reward itself does not matter here, so the callback is empty. The first advert has been
    // watched to its end by now, so the events of the two cannot mix.
    AdPlacements::ShowRewarded(AdPlacements::ShopCoins, [] {});
    ASSERT_TRUE(test::WatchAdvert(world));
    // Both formats report in the same order: start, complete, show. The middle event names its
    // placement under the key "place", the other two under "placement".
    EXPECT_EQ(Lines("event_analytics", ea),
              (std::vector<std::string>{R"({"name":"ad_interstitial_start","params":{"placement":"int_win"}})",
                                        R"({"name":"complete_show_interstitial","params":{"place":"int_win"}})",
                                        R"({"name":"ad_interstitial_show","params":{"placement":"int_win"}})",
                                        R"({"name":"ad_rewarded_start","params":{"placement":"shop_coins"}})",
                                        R"({"name":"complete_show_rewarded","params":{"place":"shop_coins"}})",
                                        R"({"name":"ad_rewarded_show","params":{"placement":"shop_coins"}})"}));
    // The game statistics log mixes several categories, so its new entries are sorted into
    // adverts, kept as full params, and design events, kept by name only.
    std::vector<std::string> ads, design;
    const auto stats = test::LoggedEvents("game_stats");
    for (std::size_t i = ga; i < stats.size(); ++i) {
        const auto& e = stats[i];
        // Asking with a default of "" lets entries without a category pass through both tests
        // unmatched instead of throwing.
        if (e.value("category", "") == "ad") ads.push_back(e["params"].dump());
        if (e.value("category", "") == "design") design.push_back(e["name"]);
    }
    EXPECT_EQ(ads, (std::vector<std::string>{
                       R"({"action":"Show","type":"Interstitial","sdk":"house_mediation","placement":"int_win"})",
                       R"({"action":"Show","type":"RewardedVideo","sdk":"house_mediation","placement":"shop_coins"})"}));
    // Only the start events arrive here as design events; the finished showings reach this SDK as
    // the ad entries checked above.
    EXPECT_EQ(design, (std::vector<std::string>{"ad_interstitial_start", "ad_rewarded_start"}));
    // Impression revenue of both, with the keys in order.
    std::vector<std::string> units;
    // This scan covers the whole log, impressions from before the two adverts included. The key
    // order, the currency and a positive value are therefore required of every impression found.
    for (auto& e : test::LoggedEvents("analytics_service"))
        if (e["name"] == "custom_ad_impression") {
            std::vector<std::string> keys;
            // Items come in their stored order, so comparing the collected keys with a list checks
            // their order and not just their presence.
            for (auto& [k, v] : e["params"].items()) keys.push_back(k);
            EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "currency",
                                                      "value"}));
            EXPECT_EQ(e["params"]["currency"], "USD");
            EXPECT_GT(e["params"]["value"].get<double>(), 0);
            units.push_back(e["params"]["ad_unit_name"]);
        }
    // One each over the whole run, which also shows that the set-up displayed neither format.
    EXPECT_EQ(std::count(units.begin(), units.end(), "interstitial"), 1);
    EXPECT_EQ(std::count(units.begin(), units.end(), "rewarded_video"), 1);
}

// Five levels played as the finish will play them: the win's analytics event, its before-win
// interstitial, then the hub's win, and the win screen left for the next level.
TEST_F(GameAnalyticsTest, AFiveLevelSessionReportsItsEventsInOrder) {
    Saves::RateUs().SetValue(1);  // already asked: the start panel comes straight back after each level
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        // The tap starts the level, which accounts for level_start and game_start_level at the
        // head of each round.
        Tap();
        world.Seconds(0.5f);
        // Sent before the win is raised, because the win is what counts the level as completed. In
        // the first round the saved number is still 0, so the event reports level 1; sent
        // afterwards it would report 2.
        if (EventsAnalytics* a = EventsAnalytics::Instance()) a->AnalyticsEventWin();
        // The result is ignored on purpose: levels 1 and 2 are refused, and the expected list
        // below covers both outcomes.
        AdPlacements::TryWinInterstitial(WinInterstitialMoment::RegularFinish);
        GameEvents::OnGameWin.Raise(40);
        world.Frames(2);
        // An advert is on screen only from level 3 on, and it has to be watched to its end before
        // the level can be left.
        if (Net().CurrentScreen()) {
            ASSERT_TRUE(test::WatchAdvert(world));
        }
        world.Seconds(1.1f);  // past the pause after an interstitial
        GameEvents::OnRestartGame.Raise();
        ASSERT_TRUE(WaitForStart());
    }
    std::vector<std::string> names;
    // Banner events are sent by a time window of their own, so they could land anywhere in the
    // sequence and are taken out before comparing.
    for (auto& n : Names())
        if (n != "ad_banner_show") names.push_back(n);
    // Builds the names one round must log. The interstitial is asked for before the win is raised,
    // yet its start event is expected after game_complete_level, so it is not logged within the
    // asking call itself.
    auto level = [](int n, bool advert) {
        std::vector<std::string> v{"level_start", "game_start_level", "level_finish", "level_" + std::to_string(n),
                                   "game_complete_level"};
        if (advert)
            v.insert(v.end(), {"ad_interstitial_start", "complete_show_interstitial", "ad_interstitial_show"});
        // Belongs to the restart that ends the round, so five rounds give five of these on top of
        // the one from boot.
        v.push_back("session_start");
        return v;
    };
    std::vector<std::string> expected{"bi_install", "session_start"};
    for (int n = 1; n <= 5; ++n) {
        auto v = level(n, n >= 3);  // the first interstitial level is 3 (its win, before it is counted)
        expected.insert(expected.end(), v.begin(), v.end());
    }
    // In numbers: 2 events from boot, 6 for each of levels 1 and 2, and 9 for each of levels 3 to
    // 5, which makes 2 + 12 + 27 = 41.
    EXPECT_EQ(names, expected);
    // The level numbers and the runs counted.
    int finishes = 0;
    for (auto& e : test::LoggedEvents())
        if (e["name"] == "level_finish") {
            ++finishes;
            // Both numbers rise in step because each level is started once and won at once. A
            // level replayed after a loss would raise only the count.
            EXPECT_EQ(e["params"]["level_number"], finishes);
            EXPECT_EQ(e["params"]["level_count"], finishes);
            EXPECT_EQ(e["params"]["result"], "win");
        }
    EXPECT_EQ(finishes, 5);
    // The level milestone only at 5, the interstitial count reached 3.
    EXPECT_EQ(Names("attribution"), (std::vector<std::string>{"af_level_achieved5"}));
    const auto service = Names("analytics_service");
    EXPECT_EQ(std::count(service.begin(), service.end(), "af_level_achieved5"), 1);
    // The size must be the impressions plus one, so an event of another kind or a second milestone
    // would break the equality.
    EXPECT_EQ(std::count(service.begin(), service.end(), "custom_ad_impression") + 1, std::ptrdiff_t(service.size()))
        << "besides impressions, only the level milestone";
    // Levels 3, 4 and 5 showed one each. Three is below the first interstitial milestone of 5,
    // which is why the attribution list above holds the level event alone.
    EXPECT_EQ(Saves::InterstitialVideoCount().Value(), 3);
    EXPECT_EQ(Saves::LevelComplete().Value(), 5);
}

}  // namespace
}  // namespace game::services_test
