// The ad component over the real ad network stand-in: its callbacks come on the network's thread
// and reach the game through the queue, one a frame. Also built with ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/services_system.h"
#include "game/core/saves/saves.h"
#include "game/services/ad_mediation_adapter.h"
#include "game/services/advertising_adapter.h"
#include "support/analytics_events.h"
#include "support/game_services.h"
#include "support/test_world.h"

namespace game {
namespace {

// A network that fills every load in 0.1 s, with a 1 s interstitial and a 2 s rewarded video.
std::string AdAssets(bool rewardAfterClose, bool failLoads = false) {
    // The settings go into a fresh directory that is handed to the test world as its assets, so a
    // test chooses the network's behaviour before the world is built.
    std::string d = test::MakeTempDir("ad-assets");
    test::WriteFile(d, "settings/ad_network.json",
                    std::string(R"({ "type": "AdNetworkSettings", "fillRate": 1, "latencySeconds": 0.1,
                        "interstitialSeconds": 1, "rewardedSeconds": 2, "retrySeconds": 1,
                        "bannerRefreshSeconds": 10, "seed": 7, "rewardAfterClose": )") +
                        (rewardAfterClose ? "true" : "false") + ", \"failLoads\": " + (failLoads ? "true" : "false") +
                        " }");
    return d;
}

// Keeps the ad component's events by name in the order they were raised. The handlers capture
// this, so the object must stay where it is while it is subscribed.
struct Recorded {
    std::vector<std::string> events;
    engine::Subscriptions subscriptions;
    void Watch(Advertising& ads) {
        auto note = [this](engine::Event<>& e, std::string name) {
            // The name is captured by value, because the parameter is gone by the time the event
            // fires.
            subscriptions.Add(e, [this, name] { events.push_back(name); });
        };
        note(ads.OnRewardedAdOpened, "rewarded opened");
        note(ads.OnRewardedAdClosed, "rewarded closed");
        note(ads.RewardedVideoAdReward, "reward");
        note(ads.InterstitialAdOpened, "interstitial opened");
        note(ads.InterstitialAdClosed, "interstitial closed");
        note(ads.InterstitialAdShowSucceeded, "interstitial shown");
        note(ads.BannerPresented, "banner");
        subscriptions.Add(ads.RewardedVideoAvailabilityChanged,
                          [this](bool a) { events.push_back(a ? "available" : "not available"); });
    }
    int Count(const std::string& name) const { return int(std::count(events.begin(), events.end(), name)); }
};

class AdAdapterTest : public ::testing::Test {
protected:
    // The flags go into the settings file while the world is being constructed, so they cannot be
    // changed later. Derived fixtures exist to pass other values.
    explicit AdAdapterTest(bool rewardAfterClose = false, bool failLoads = false)
        : world(test::TestWorldOptions{AdAssets(rewardAfterClose, failLoads)}) {
        // Saves are static and would carry over from an earlier test. Reloading comes before the
        // consent is written, so that it cannot undo it.
        Saves::Reload();
        Saves::PrivacyPolicy().SetValue(1);
        logToken = engine::Log::AddListener([this](engine::LogLevel, std::string_view t) { lines.emplace_back(t); });
    }
    // The listener captures this, so it is removed here, before the list of lines is destroyed.
    ~AdAdapterTest() override { engine::Log::RemoveListener(logToken); }

    // The ad component, started, with a rewarded video and an interstitial loaded.
    AdMediationAdapter& Start(const engine::Json& fields = engine::Json::object()) {
        AdMediationAdapter& ads = test::PlaceAds(world.World(), fields);
        // Subscribes before the first frame is stepped, so the events of the start are recorded
        // too. Tests that compare the whole list clear it first.
        recorded.Watch(ads);
        // Leaves room for the start on the next frame, the 0.1 s loads and the queue, which hands
        // on one callback a frame.
        world.Seconds(0.5f);
        return ads;
    }
    engine::AdNetwork& Net() { return *engine::Services::Ads(); }
    int Logged(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
    // Steps until the advert on screen has counted down (a video has earned its reward).
    void RunCountdown() {
        while (Net().CurrentScreen() && Net().CurrentScreen()->SecondsLeft() > 0) world.Frames(1);
        // The reward is still in the queue when the countdown reaches zero, and these frames bring
        // it to the game. The advert itself stays open until CloseScreen.
        world.Frames(10);
    }

    // Declared first and so destroyed last: the recorded subscriptions go while the component they
    // belong to still exists.
    test::TestWorld world;
    Recorded recorded;
    std::vector<std::string> lines;
    int logToken = 0;
};

TEST_F(AdAdapterTest, TheNetworkStartsOnlyOnceThePrivacyPolicyIsAccepted) {
    // Takes back the consent given by the fixture. The component is then placed without Start(),
    // which would already expect loaded adverts.
    Saves::PrivacyPolicy().SetValue(0);
    AdMediationAdapter& ads = test::PlaceAds(world.World());
    world.Seconds(2);
    EXPECT_FALSE(ads.Initialized());
    EXPECT_FALSE(Net().Started());
    EXPECT_FALSE(Net().Consent());
    EXPECT_TRUE(Net().MetaData().empty());
    EXPECT_FALSE(Net().IsRewardedVideoAvailable()) << "nothing is loaded before the consent";

    Saves::PrivacyPolicy().SetValue(1);
    world.Frames(1);
    EXPECT_TRUE(ads.Initialized()) << "the start follows on the next frame";
    EXPECT_TRUE(Net().Consent());
    // The whole map is compared, so an added, dropped or changed entry fails here. It was empty
    // before the consent, which ties sending it to the start.
    EXPECT_EQ(Net().MetaData(), (std::map<std::string, std::string>{{"AdColony_COPPA", "false"},
                                                                     {"AppLovin_AgeRestrictedUser", "false"},
                                                                     {"Pangle_COPPA", "0"},
                                                                     {"AdMob_TFCD", "false"},
                                                                     {"AdMob_TFUA", "false"},
                                                                     {"AdMob_MaxContentRating", "MAX_AD_CONTENT_RATING_MA"},
                                                                     {"AudienceNetwork_IS_CacheFlag", "VIDEO"},
                                                                     {"EngineAds_coppa", "false"}}));
    world.Seconds(0.5f);
    EXPECT_TRUE(Net().Started());
    EXPECT_TRUE(ads.IsRewardedVideoAvailable());
    EXPECT_TRUE(ads.IsInterstitialVideoAvailable()) << "an interstitial is loaded right after the start";
}

TEST_F(AdAdapterTest, AWatchedVideoPaysOnceAtItsCloseNotAtItsReward) {
    AdMediationAdapter& ads = Start();
    // Remembered to show further down that a paid video leaves the interstitial pause alone unless
    // the component is authored otherwise.
    const double pauseEnd = AdMediationAdapter::TimeNextInterstitialAllowed;
    int paid = 0;
    ads.ShowRewardedVideo([&] { ++paid; }, "gift_box");
    ASSERT_NE(Net().CurrentScreen(), nullptr);
    EXPECT_EQ(Net().CurrentScreen()->placement, "gift_box");
    RunCountdown();
    EXPECT_EQ(recorded.Count("reward"), 1) << "the network reported the reward";
    EXPECT_TRUE(ads.SuccessRewardedVideo());
    EXPECT_EQ(paid, 0) << "nothing is paid while the video is still on screen";
    ASSERT_TRUE(Net().CloseScreen());
    world.Frames(10);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(recorded.Count("rewarded closed"), 1);
    EXPECT_FALSE(Advertising::HasPendingCallback());
    EXPECT_EQ(Saves::RewardVideoCount().Value(), 1);
    EXPECT_EQ(AdMediationAdapter::TimeNextInterstitialAllowed, pauseEnd) << "not authored to restart the pause";
    // Half a minute of frames is not needed: any second payment would come from the queue, which
    // hands on one callback a frame.
    world.Frames(30);
    EXPECT_EQ(paid, 1) << "once";
}

TEST_F(AdAdapterTest, AVideoClosedEarlyPaysNothingAndForgetsItsCallback) {
    AdMediationAdapter& ads = Start();
    int paid = 0;
    ads.ShowRewardedVideo([&] { ++paid; }, "shop_coins");
    // A quarter of the 2 s video, so it is closed before a reward is earned.
    world.Seconds(0.5f);
    ASSERT_TRUE(Net().CloseScreen());
    world.Frames(10);
    EXPECT_EQ(recorded.Count("rewarded closed"), 1);
    EXPECT_EQ(recorded.Count("reward"), 0);
    EXPECT_EQ(paid, 0);
    EXPECT_FALSE(Advertising::HasPendingCallback());
    EXPECT_EQ(Saves::RewardVideoCount().Value(), 0);
}

TEST_F(AdAdapterTest, WithoutAVideoNothingIsShownAndTheCallbackNeverRuns) {
    AdMediationAdapter& ads = Start();
    // The second request comes without a frame in between, so no other video can have loaded. It
    // is refused at once, and ShowCount stays at 1.
    ads.ShowRewardedVideo([] {}, "first");  // takes the loaded video; the next one is loading
    int paid = 0;
    ads.ShowRewardedVideo([&] { ++paid; }, "second");
    EXPECT_EQ(Logged("Rewarded video not available"), 1);
    EXPECT_FALSE(Advertising::HasPendingCallback());
    EXPECT_EQ(Net().ShowCount(), 1);
    // Playing the first video to its end shows that its reward and close do not pay the refused
    // callback.
    RunCountdown();
    Net().CloseScreen();
    world.Frames(10);
    EXPECT_EQ(paid, 0);
}

class LateRewardTest : public AdAdapterTest {
protected:
    // Has the network report the reward only after the close, the reverse of the base fixture's
    // order.
    LateRewardTest() : AdAdapterTest(true) {}
};

TEST_F(LateRewardTest, ARewardReportedAfterTheCloseCountsTheVideoButPaysNothing) {
    AdMediationAdapter& ads = Start();
    int paid = 0;
    ads.ShowRewardedVideo([&] { ++paid; }, "gift_box");
    RunCountdown();
    ASSERT_TRUE(Net().CloseScreen());
    world.Frames(10);
    // Only the last two events matter here, as the start and the opening have recorded others
    // before them.
    const std::vector<std::string> order(recorded.events.end() - 2, recorded.events.end());
    EXPECT_EQ(order, (std::vector<std::string>{"rewarded closed", "reward"}));
    // The count follows the reward and the payment follows the close, so a late reward still
    // raises the count while no callback is left to pay.
    EXPECT_EQ(Saves::RewardVideoCount().Value(), 1);
    EXPECT_EQ(paid, 0) << "the callback was cleared at the close";
}

TEST_F(AdAdapterTest, QueuedCallbacksAreHandledOneAFrameInArrivalOrder) {
    Start();
    // The start has already recorded events of its own, and the comparisons below need an empty
    // list.
    recorded.events.clear();
    Advertising::CallbacksToDispatch().Push(CallbackTypes::InterstitialOpened);
    Advertising::CallbacksToDispatch().Push(CallbackTypes::RewardedNotAvailable);
    world.Frames(1);
    EXPECT_EQ(recorded.events, (std::vector<std::string>{"interstitial opened"}));
    world.Frames(1);
    EXPECT_EQ(recorded.events, (std::vector<std::string>{"interstitial opened", "not available"}));
    // A third frame with an empty queue must add nothing, so a callback is not handed on twice.
    world.Frames(1);
    EXPECT_EQ(recorded.events.size(), 2u);
}

TEST_F(AdAdapterTest, CallbacksPushedFromManyThreadsAllArriveOnTheMainLoop) {
    Start();
    recorded.events.clear();
    constexpr int kThreads = 4, kEach = 40;
    std::vector<std::thread> threads;
    // Holds the threads back until all of them exist, so that their pushes overlap.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&go] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                Advertising::CallbacksToDispatch().Push(CallbackTypes::BannerPresented);
                Advertising::CallbacksToDispatch().Push(CallbackTypes::RewardedAvailable);
            }
        });
    go = true;
    // The main loop drains while they push.
    for (int i = 0; i < 50; ++i) world.Frames(1);
    // Joined before the final drain, so nothing can be pushed after the frames that are meant to
    // empty the queue. The threads also use the local flag, which must outlive them.
    for (auto& t : threads) t.join();
    // 2 * 4 * 40 = 320 frames, one for each pushed callback. That is enough even if the 50 frames
    // above had handled none.
    world.Frames(2 * kThreads * kEach);
    EXPECT_EQ(recorded.Count("banner"), kThreads * kEach);
    EXPECT_EQ(recorded.Count("available"), kThreads * kEach);
    EXPECT_TRUE(Advertising::CallbacksToDispatch().Empty());
}

TEST_F(AdAdapterTest, AnInterstitialWaitsForThePauseAfterTheStartAndAfterEachClose) {
    // With a pause of 3 s, the first request comes about 0.5 s after the start and is dropped; 3 s
    // later the next one passes. After the close, the requests at about 0.5 s and 1.5 s are
    // dropped, and the one at about 3.5 s is shown.
    AdMediationAdapter& ads = Start({{"_interstitialTimer", 3}});
    ads.ShowInterstitial();
    EXPECT_EQ(Net().ShowCount(), 0) << "within the pause after the start: dropped";
    world.Seconds(3);
    ads.ShowInterstitial();
    ASSERT_EQ(Net().ShowCount(), 1);
    EXPECT_TRUE(test::WatchAdvert(world));
    EXPECT_EQ(recorded.Count("interstitial closed"), 1);
    world.Seconds(0.5f);  // the next one loads at the close
    // Makes sure an advert is ready, so only the pause can be what holds back the next requests.
    ASSERT_TRUE(ads.IsInterstitialVideoAvailable());
    ads.ShowInterstitial();
    world.Seconds(1);
    ads.ShowInterstitial();
    EXPECT_EQ(Net().ShowCount(), 1) << "two requests inside the pause after a close show nothing";
    world.Seconds(2);
    ads.ShowInterstitial();
    EXPECT_EQ(Net().ShowCount(), 2);
    // The second advert was only just requested and no frame has run since, so the count still
    // stands at the first.
    EXPECT_EQ(Saves::InterstitialVideoCount().Value(), 1);
}

TEST_F(AdAdapterTest, AnInterstitialThatIsNotLoadedYetIsDroppedNotDeferred) {
    AdMediationAdapter& ads = test::PlaceAds(world.World());
    // Two frames are enough for the start but shorter than the 0.1 s a load takes.
    world.Frames(2);  // started, its first interstitial still loading
    ASSERT_TRUE(ads.Initialized());
    ASSERT_FALSE(ads.IsInterstitialVideoAvailable());
    ads.ShowInterstitial();
    world.Seconds(0.5f);
    EXPECT_TRUE(ads.IsInterstitialVideoAvailable());
    EXPECT_EQ(Net().ShowCount(), 0) << "not shown once it has loaded either";
}

TEST_F(AdAdapterTest, APaidVideoRestartsTheInterstitialPauseWhenAuthoredSo) {
    AdMediationAdapter& ads = Start({{"_interstitialTimer", 20}, {"_rewardedResetsInterstitial", true}});
    // Passes the 20 s pause that follows the start, so only the one restarted by the video can
    // stop the interstitial.
    world.Seconds(21);
    ads.ShowRewardedVideo([] {}, "gift_box");
    ASSERT_TRUE(test::WatchAdvert(world));
    const double closedAt = AdMediationAdapter::Now();
    // The time is read after the helper returns, which may be some frames after the close, hence
    // the tolerance.
    EXPECT_NEAR(AdMediationAdapter::TimeNextInterstitialAllowed, closedAt + 20, 0.5);
    ads.ShowInterstitial();
    EXPECT_EQ(Net().ShowCount(), 1) << "only the video was shown";
}

TEST_F(AdAdapterTest, TheForcedSwitchPaysAtOnceAndShowsNothing) {
    Start();
    Saves::ForceRewardedAds().SetValue(1);
    // A high level count, so the level gate is unlikely to be what keeps the interstitial away.
    Saves::LevelComplete().SetValue(10);
    int paid = 0;
    AdvertisingAdapter::ShowRewardedVideo([&] { ++paid; }, "gift_box");
    EXPECT_EQ(paid, 1);
    // The placement is recorded even though no advert is shown.
    EXPECT_EQ(AdvertisingAdapter::Placement(), "gift_box");
    AdvertisingAdapter::ShowInterstitial("int_win");
    EXPECT_EQ(AdvertisingAdapter::Placement(), "int_win");
    // Gives a request that was merely delayed time to appear before the counts are checked.
    world.Seconds(1);
    EXPECT_EQ(Net().ShowCount(), 0);
    EXPECT_EQ(Logged("ShowInterstitial"), 0);
}

TEST_F(AdAdapterTest, WithoutAnAdComponentTheFacadePaysAtOnce) {
    // No component is placed here. The facade reports no video as available and still pays, so
    // callers cannot read availability as a sign of whether a reward will come.
    int paid = 0;
    AdvertisingAdapter::ShowRewardedVideo([&] { ++paid; }, "gift_box");
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(AdvertisingAdapter::IsRewardedVideoAvailable());
    AdvertisingAdapter::ShowInterstitial("int_win");  // nothing to forward to, nothing breaks
}

TEST_F(AdAdapterTest, TheInterstitialLevelGateCountsABeforeWinRequestAsTheWinItPrecedes) {
    struct Case {
        const char* placementSwitch;
        const char* levelSwitch;  // adsWatchLevel comes from it
        int levelComplete;
        bool forwarded;
    };
    const Case cases[] = {
        {"int_before_win", "int_after_lvl_3", 2, true},   // 2 + 1 >= 3
        {"before_win", "int_after_lvl_3", 2, true},
        {"after_win", "int_after_lvl_3", 2, false},       // 2 < 3
        {"after_win", "int_after_lvl_3", 3, true},
        {"int_before_win", "int_after_lvl_3", 1, false},  // 1 + 1 < 3
        {"int_before_win", "int_after_lvl_1", 0, true},
        {"anything", "int_after_lvl_4", 3, false},        // counts as after-win
        {"after_win", "unknown", 3, true},                // counts as 3
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placementSwitch) + " " + c.levelSwitch + " " + std::to_string(c.levelComplete));
        Saves::InterstitialAdsPlacementBeforeWin().SetValue(c.placementSwitch);
        Saves::InterstitialAdsPlacementLevel().SetValue(c.levelSwitch);
        Saves::LevelComplete().SetValue(c.levelComplete);
        // The log and the show count grow over all cases, so each case is judged by the difference
        // it makes.
        const int before = Logged("ShowInterstitial"), shows = Net().ShowCount();
        AdvertisingAdapter::ShowInterstitial("int_win");
        EXPECT_EQ(Logged("ShowInterstitial") - before, c.forwarded ? 1 : 0);
        EXPECT_EQ(Net().ShowCount() - shows, c.forwarded ? 1 : 0);
        // A shown advert is watched to its end and the next one given time to load; otherwise a
        // later forwarded request would find none ready and its show count would not rise.
        if (Net().CurrentScreen()) {
            EXPECT_EQ(Net().CurrentScreen()->placement, "int_win");
            ASSERT_TRUE(test::WatchAdvert(world));
            world.Seconds(0.5f);  // the next one loads
        }
    }
}

class FailingAdsTest : public AdAdapterTest {
protected:
    // Makes every load fail, with the reward order left as in the base fixture.
    FailingAdsTest() : AdAdapterTest(false, true) {}
};

TEST_F(FailingAdsTest, FailuresReachAnalyticsFromTheNetworksThreadWithThePlacement) {
    // Placed before the ad component, so that failures during its start can be logged as well.
    test::PlaceAnalytics(world.World());
    AdMediationAdapter& ads = Start();
    // The component is called directly below, without the facade that would otherwise note the
    // placement, so it is set by hand.
    AdvertisingAdapter::SetPlacement("int_win");
    ads.ShowInterstitial();  // none loaded: asks for one, which fails on the network's thread
    world.Seconds(0.5f);
    int paid = 0;
    ads.ShowRewardedVideo([&] { ++paid; }, "gift_box");
    world.Seconds(0.5f);
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(Logged("Rewarded video not available"), 1);
    std::vector<engine::AnalyticsParams> fails;
    for (auto& e : test::LoggedEvents())
        if (e["name"] == "ad_interstitial_fail") fails.push_back(e["params"]);
    // The number of failures is not fixed, since loads are tried at the start, on request and
    // again after a failure. At least one must have been logged.
    ASSERT_GE(fails.size(), 1u);
    // The latest failure is checked, because one from the start may have been logged before the
    // placement was set. The "gift_box" passed to the video request must not replace it.
    EXPECT_EQ(fails.back()["placement"], "int_win");
    EXPECT_NE(fails.back()["fail_reason"].get<std::string>().find("network error"), std::string::npos);
    // Exactly the placement and the reason are sent, so an added parameter fails here.
    EXPECT_EQ(fails.back().size(), 2u);
}

}  // namespace
}  // namespace game
