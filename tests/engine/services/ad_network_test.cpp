// The ad network stand-in without a world: its loads, shows, countdowns and banner, with every
// callback carried from its thread to the test's "main loop" through a queue, as a game does.
#include "engine/services/ad_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/core/log.h"
#include "engine/services/concurrent_queue.h"

namespace {
using namespace std::chrono_literals;
using engine::AdErrorCode;
using engine::AdNetwork;
using engine::AdNetworkSettings;
using engine::AdUnit;
using engine::BannerPosition;
using engine::SdkWorker;

// Drives an AdNetwork through its public calls and checks the exact order of the callbacks it
// sends back. Quick() supplies short, fixed settings, and a Recorder turns each callback into a
// line of text on the network's thread. Most tests use the lockstep clock: Frames() advances time
// by ticks, then Take() drains the lines so far and compares them with an expected list. State
// such as CurrentScreen() or Banner() is read straight from the network, while callbacks arrive
// through the queue. One test runs on the real-time clock and polls, and the last checks the
// override text parser with no network.
const std::vector<AdUnit> kAllUnits{AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner};

// The expected lists below depend on these numbers. With a latency of 0.2 s, the start takes two
// ticks of 0.1 s and a rewarded video loaded after it two more. A fill rate of 1 makes loads
// succeed, and the fixed seed makes a lower rate repeat the same outcomes from run to run. A test
// that needs something else changes its own copy.
AdNetworkSettings Quick() {
    AdNetworkSettings s;
    s.fillRate = 1;
    s.latencySeconds = 0.2f;
    s.interstitialSeconds = 1;
    s.rewardedSeconds = 2;
    s.bannerRefreshSeconds = 10;
    s.retrySeconds = 1;
    s.seed = 7;
    return s;
}

// Every callback as a line ("rewarded_available true", "interstitial_load_failed no fill: ..."),
// queued on the network's thread and read on this one.
struct Recorder {
    // The subscribed lambdas capture this, so a Recorder must stay at one address while
    // subscribed. It also keeps a reference to the network, so declare it after the network: it is
    // then destroyed first.
    explicit Recorder(AdNetwork& n) : network(n) {
        auto plain = [&](engine::CallbackList<>& list, std::string name) {
            // The name is copied into the subscribed lambda, because the callback runs long after
            // the constructor's locals are gone.
            subs.push_back(list.Subscribe([this, name] { Push(name); }));
        };
        auto error = [&](engine::CallbackList<engine::AdError>& list, std::string name) {
            subs.push_back(list.Subscribe([this, name](const engine::AdError& e) { Push(name + " " + e.description); }));
        };
        plain(n.onInitialized, "initialized");
        subs.push_back(n.onRewardedVideoAvailabilityChanged.Subscribe(
            [this](bool a) { Push(std::string("rewarded_available ") + (a ? "true" : "false")); }));
        plain(n.onRewardedVideoOpened, "rewarded_opened");
        plain(n.onRewardedVideoStarted, "rewarded_started");
        plain(n.onRewardedVideoEnded, "rewarded_ended");
        plain(n.onRewardedVideoClosed, "rewarded_closed");
        subs.push_back(n.onRewardedVideoRewarded.Subscribe(
            [this](const engine::AdPlacementReward& r) { Push("rewarded " + r.placement); }));
        error(n.onRewardedVideoShowFailed, "rewarded_show_failed");
        plain(n.onInterstitialReady, "interstitial_ready");
        error(n.onInterstitialLoadFailed, "interstitial_load_failed");
        plain(n.onInterstitialOpened, "interstitial_opened");
        plain(n.onInterstitialShowSucceeded, "interstitial_shown");
        plain(n.onInterstitialClosed, "interstitial_closed");
        error(n.onInterstitialShowFailed, "interstitial_show_failed");
        plain(n.onBannerLoaded, "banner_loaded");
        error(n.onBannerLoadFailed, "banner_load_failed");
        subs.push_back(n.onImpressionSuccess.Subscribe([this](const engine::AdImpression& i) {
            // The impression is queued before its line, so a test that has seen "impression ..."
            // can pop the matching record without waiting.
            impressions.Push(i);
            Push("impression " + i.adUnit);
        }));
    }
    void Push(std::string line) {
        // Records a callback on the wrong thread in a flag instead of failing here, since this
        // code normally runs on the network's thread. The test reads the flag from its own thread
        // at the end.
        if (!network.Worker().OnWorkerThread()) offThread = true;
        lines.Push(std::move(line));
    }
    // Takes what is queued at this moment and does not wait for more. Lines are removed as they
    // are read, so each call returns what arrived since the previous one, and an ignored call
    // serves to discard earlier lines.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        while (auto l = lines.TryPop()) out.push_back(*l);
        return out;
    }
    AdNetwork& network;
    engine::ConcurrentQueue<std::string> lines;
    engine::ConcurrentQueue<engine::AdImpression> impressions;
    // Atomic because the network's thread writes it and the test's thread reads it.
    std::atomic<bool> offThread{false};
    // Members are destroyed in reverse order, so being last these go before the queues that the
    // callbacks write to.
    std::vector<engine::CallbackSubscription> subs;
};

// Frames of 0.1 s.
void Frames(AdNetwork& n, float seconds) {
    // Counts whole ticks instead of adding up floats, and rounds so that a product just under a
    // whole number does not lose one. For example, Frames(n, 0.3f) gives 3 ticks and Frames(n, 20)
    // gives 200.
    for (int i = 0, frames = int(std::lround(seconds * 10)); i < frames; ++i) n.Tick(0.1f);
}

// The order of the lines shows what waits for what. The interstitial was asked for at time 0, so
// its 0.2 s run out together with the start. The rewarded video is loaded by the network itself,
// without a call from the test, and arrives 0.2 s after the start, at 0.4 s.
TEST(AdNetworkTest, StartsAfterItsLatencyThenKeepsARewardedVideoLoaded) {
    AdNetwork network(Quick(), SdkWorker::Clock::Lockstep);
    Recorder r(network);
    network.SetConsent(true);
    // Metadata is kept as plain key and value text and read back unchanged below.
    network.SetMetaData("AdMob_TFCD", "false");
    network.Init("app-key", kAllUnits);
    network.LoadInterstitial();  // asked for before the start has finished: waits for it
    Frames(network, 0.1f);
    EXPECT_TRUE(r.Take().empty());
    EXPECT_FALSE(network.Started());
    Frames(network, 0.1f);
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"initialized", "interstitial_ready"}));
    Frames(network, 0.2f);
    EXPECT_EQ(r.Take(), std::vector<std::string>{"rewarded_available true"});
    EXPECT_TRUE(network.IsRewardedVideoAvailable());
    EXPECT_TRUE(network.IsInterstitialReady());
    EXPECT_TRUE(network.Consent());
    EXPECT_EQ(network.MetaData().at("AdMob_TFCD"), "false");
    EXPECT_FALSE(r.offThread) << "a callback ran outside the network's thread";
}

// Runs the same calls against three settings. Failed rewarded loads leave no line in the expected
// lists: availability was false and stays false, so there is no change to report. The interstitial
// and banner each report their failure once, even though 3 s would leave room for a retry after 1
// s.
TEST(AdNetworkTest, LoadOutcomesFollowFillAndFailure) {
    struct Case {
        const char* what;
        float fill;
        bool fail;
        std::vector<std::string> expected;
    };
    // The rewarded video is tried again after retrySeconds (1 s) plus the latency.
    const std::vector<Case> cases{
        {"filled", 1, false, {"initialized", "interstitial_ready", "banner_loaded", "impression banner",
                              "rewarded_available true"}},
        {"no fill", 0, false, {"initialized", "interstitial_load_failed no fill: no advert to show",
                               "banner_load_failed no fill: no advert to show"}},
        {"every load fails", 1, true,
         {"initialized", "interstitial_load_failed network error: the advert server cannot be reached",
          "banner_load_failed network error: the advert server cannot be reached"}},
    };
    for (const Case& c : cases) {
        AdNetworkSettings s = Quick();
        s.fillRate = c.fill;
        s.failLoads = c.fail;
        AdNetwork network(s, SdkWorker::Clock::Lockstep);
        Recorder r(network);
        network.Init("app-key", kAllUnits);
        network.LoadInterstitial();
        network.LoadBanner(BannerPosition::Bottom);
        // Long enough for the start, the loads and at least one retry of the rewarded video, yet
        // well short of the 10 s banner refresh, so a filled banner appears once in the list.
        Frames(network, 3);
        EXPECT_EQ(r.Take(), c.expected) << c.what;
        const bool filled = c.fill == 1 && !c.fail;
        EXPECT_EQ(network.IsRewardedVideoAvailable(), filled) << c.what;
        EXPECT_EQ(network.Banner().has_value(), filled) << c.what;
        // The filled case has adverts loaded, so the failing shows below apply to the other two.
        if (filled) continue;
        // Shows of what is not loaded fail through their callbacks.
        network.ShowRewardedVideo("gift_box");
        network.ShowInterstitial("int_win");
        Frames(network, 0.1f);
        EXPECT_EQ(r.Take(), (std::vector<std::string>{"rewarded_show_failed no rewarded video loaded",
                                                      "interstitial_show_failed no interstitial loaded"}))
            << c.what;
        // A failed show must leave no screen behind, or it would block the shows after it.
        EXPECT_EQ(network.CurrentScreen(), nullptr);
    }
}

TEST(AdNetworkTest, InterstitialClosesOnlyAfterItsCountdownAndMustBeLoadedAgain) {
    AdNetworkSettings s = Quick();
    // Three default entries are enough, because the test checks only that the chosen index is
    // below 3.
    s.houseAdverts.resize(3);  // creatives to choose from (not drawn here)
    AdNetwork network(s, SdkWorker::Clock::Lockstep);
    Recorder r(network);
    network.Init("app-key", {AdUnit::Interstitial});
    network.LoadInterstitial();
    Frames(network, 0.3f);
    r.Take();
    network.ShowInterstitial("int_win");
    // The screen is there as soon as the show call returns, before any tick. Its callbacks are
    // lines in the queue and are read after the ticks below.
    ASSERT_NE(network.CurrentScreen(), nullptr);
    EXPECT_EQ(network.CurrentScreen()->placement, "int_win");
    EXPECT_LT(network.CurrentScreen()->creative, 3);
    EXPECT_FALSE(network.IsInterstitialReady());
    // This network started only the interstitial unit, so no rewarded video is loaded either. The
    // expected error names the advert on screen, which means that check comes before the one for a
    // loaded video.
    network.ShowRewardedVideo();  // one advert at a time
    Frames(network, 0.5f);
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"interstitial_opened", "interstitial_shown",
                                                  "impression interstitial",
                                                  "rewarded_show_failed an advert is already showing"}));
    auto impression = r.impressions.TryPop();
    ASSERT_TRUE(impression);
    EXPECT_EQ(impression->placement, "int_win");
    EXPECT_EQ(impression->adNetwork, "HouseDirect");
    // Revenue varies around the configured value by at most the spread, taken as a fraction of it.
    // The tiny extra term absorbs floating-point rounding at the edge of the range.
    EXPECT_NEAR(impression->revenue, s.revenueInterstitial, s.revenueInterstitial * s.revenueSpread + 1e-12);

    // Only 0.5 s of the 1 s countdown has passed, so the close is refused and the screen stays up.
    EXPECT_FALSE(network.CloseScreen()) << "closed before its countdown";
    // Brings the total to 1.1 s. The tick beyond 1 s keeps rounding in the sum of 0.1 s steps from
    // leaving the countdown just short.
    Frames(network, 0.6f);
    ASSERT_TRUE(network.CurrentScreen()->Closable());
    EXPECT_TRUE(network.CloseScreen());
    EXPECT_EQ(network.CurrentScreen(), nullptr);
    // With the screen gone, a second close returns false, and the single "interstitial_closed"
    // below shows that it sends no second callback.
    EXPECT_FALSE(network.CloseScreen());
    Frames(network, 0.1f);
    EXPECT_EQ(r.Take(), std::vector<std::string>{"interstitial_closed"});
    // Unlike the rewarded video, an interstitial is not loaded again by itself, so this show fails
    // until the game calls LoadInterstitial.
    network.ShowInterstitial();
    Frames(network, 0.1f);
    EXPECT_EQ(r.Take(), std::vector<std::string>{"interstitial_show_failed no interstitial loaded"});
}

// Covers both orders of reward and close, and a close before the countdown ends. A rewarded video
// may be closed at any time, but at 1 s of 2 s the lines hold neither "rewarded_ended" nor a
// reward. With rewardAfterClose the reward follows "rewarded_closed", so a game must not treat the
// close as proof that no reward is coming.
TEST(AdNetworkTest, RewardedVideoPaysOnlyAfterItsCountdown) {
    struct Case {
        const char* what;
        float watchSeconds;
        bool rewardAfterClose;
        std::vector<std::string> afterClose;
    };
    const std::vector<Case> cases{
        {"watched, reward before the close", 2.5f, false,
         {"rewarded_ended", "rewarded shop_coins", "rewarded_closed"}},
        {"closed early", 1.0f, false, {"rewarded_closed"}},
        {"watched, reward after the close", 2.5f, true, {"rewarded_ended", "rewarded_closed", "rewarded shop_coins"}},
    };
    for (const Case& c : cases) {
        AdNetworkSettings s = Quick();
        s.rewardAfterClose = c.rewardAfterClose;
        AdNetwork network(s, SdkWorker::Clock::Lockstep);
        Recorder r(network);
        network.Init("app-key", {AdUnit::RewardedVideo});
        // The start and the first load take 0.4 s together, and the extra tick leaves a margin.
        Frames(network, 0.5f);
        r.Take();
        network.ShowRewardedVideo("shop_coins");
        Frames(network, 0.1f);
        EXPECT_EQ(r.Take(), (std::vector<std::string>{"rewarded_opened", "rewarded_available false",
                                                      "rewarded_started", "impression rewarded_video"}))
            << c.what;
        // Opening a video starts loading the next one.
        Frames(network, c.watchSeconds - 0.1f);
        // The 2 here is rewardedSeconds from Quick() and has to change with it.
        EXPECT_EQ(network.CurrentScreen()->rewardEarned, c.watchSeconds >= 2) << c.what;
        EXPECT_TRUE(network.CloseScreen()) << c.what;
        Frames(network, 0.1f);
        std::vector<std::string> got = r.Take();
        // The next video loads 0.2 s after this one opens, so its line lands among those being
        // compared. It is removed here, and availability is checked on its own below.
        std::erase(got, "rewarded_available true");
        EXPECT_EQ(got, c.afterClose) << c.what;
        EXPECT_TRUE(network.IsRewardedVideoAvailable()) << c.what;
    }
}

// Ticks keep coming during the pause, and 5 s of them would finish the countdown more than twice
// over. Exactly 1 s of the 2 s must still be left, and counting resumes from there instead of
// starting over.
TEST(AdNetworkTest, PausedAdvertStopsCounting) {
    AdNetwork network(Quick(), SdkWorker::Clock::Lockstep);
    network.Init("app-key", {AdUnit::RewardedVideo});
    Frames(network, 0.5f);
    network.ShowRewardedVideo();
    Frames(network, 1);
    network.SetPaused(true);
    Frames(network, 5);
    EXPECT_FALSE(network.CurrentScreen()->rewardEarned);
    EXPECT_NEAR(network.CurrentScreen()->SecondsLeft(), 1, 1e-4);
    network.SetPaused(false);
    Frames(network, 1.1f);
    EXPECT_TRUE(network.CurrentScreen()->rewardEarned);
}

TEST(AdNetworkTest, BannerRefreshesUntilDestroyedAndAFailedRefreshKeepsIt) {
    AdNetworkSettings s = Quick();
    s.houseBanners.resize(2);
    AdNetwork network(s, SdkWorker::Clock::Lockstep);
    Recorder r(network);
    network.Init("app-key", {AdUnit::Banner});
    network.LoadBanner(BannerPosition::Top);
    Frames(network, 0.5f);
    ASSERT_TRUE(network.Banner());
    EXPECT_EQ(network.Banner()->position, BannerPosition::Top);
    EXPECT_EQ(network.Banner()->loads, 1);
    // With a refresh every 10 s, two fall in this span, which takes the load count from 1 to 3.
    // Each refresh sends its own "banner_loaded" and impression, so the expected list holds three
    // pairs.
    Frames(network, 20);  // two refreshes
    EXPECT_EQ(network.Banner()->loads, 3);
    EXPECT_EQ(r.Take(), (std::vector<std::string>{"initialized", "banner_loaded", "impression banner", "banner_loaded",
                                                  "impression banner", "banner_loaded", "impression banner"}));
    network.DestroyBanner();
    EXPECT_FALSE(network.Banner());
    // Spans three refresh intervals, so a timer that survived the destroy would show up as lines.
    Frames(network, 30);
    EXPECT_TRUE(r.Take().empty()) << "a destroyed banner went on refreshing";
}

TEST(AdNetworkTest, CallsBeforeTheStartFailAndTheSameSeedRepeatsItsFills) {
    // Turns off the log's copy to stderr for the failing start. The setting is shared by the whole
    // process, so it is turned back on after the block; the checks between are EXPECTs, which do
    // not return early.
    engine::Log::SetEchoToStderr(false);
    {
        AdNetwork network(Quick(), SdkWorker::Clock::Lockstep);
        Recorder r(network);
        // These loads come before any Init, so there is no start for them to wait for and they
        // fail through their callbacks. In the first test Init came first, and the early load was
        // held until the start had finished.
        network.LoadInterstitial();
        network.LoadBanner(BannerPosition::Bottom);
        network.Init("", kAllUnits);  // no key: not started
        Frames(network, 1);
        EXPECT_EQ(r.Take(), (std::vector<std::string>{"interstitial_load_failed the interstitial unit was not started",
                                                      "banner_load_failed the banner unit was not started"}));
        EXPECT_FALSE(network.Started());
    }
    engine::Log::SetEchoToStderr(true);
    // Builds a new network on each call and returns all its lines, so two calls compare two whole
    // runs from the same seed.
    auto fills = [] {
        AdNetworkSettings s = Quick();
        s.fillRate = 0.5f;
        AdNetwork network(s, SdkWorker::Clock::Lockstep);
        Recorder r(network);
        network.Init("app-key", {AdUnit::Interstitial});
        std::vector<std::string> all;
        for (int i = 0; i < 20; ++i) {
            network.LoadInterstitial();
            // Longer than the 0.2 s latency, so each load has been decided before the next check.
            Frames(network, 0.3f);
            if (network.IsInterstitialReady()) {
                network.ShowInterstitial();
                // Lets the 1 s countdown run out, since CloseScreen would otherwise be refused and
                // the advert would block the next round's show.
                Frames(network, 1.1f);
                network.CloseScreen();
            }
            for (auto& l : r.Take()) all.push_back(l);
        }
        return all;
    };
    std::vector<std::string> first = fills();
    EXPECT_EQ(first, fills());
    // Both outcomes must occur in the 20 loads; otherwise two equal runs could simply mean that
    // the fill rate had no effect.
    EXPECT_NE(std::count(first.begin(), first.end(), "interstitial_ready"), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), "interstitial_load_failed no fill: no advert to show"), 0);
}

// In real time the callbacks come while the main loop is busy with other things; the queue is
// the only thing both sides touch.
TEST(AdNetworkTest, RealTimeCallbacksReachTheMainLoopThroughTheQueue) {
    AdNetworkSettings s = Quick();
    s.latencySeconds = 0.01f;
    s.rewardedSeconds = 0.05f;
    AdNetwork network(s, SdkWorker::Clock::RealTime);
    Recorder r(network);
    network.Init("app-key", kAllUnits);
    network.LoadBanner(BannerPosition::Bottom);
    std::vector<std::string> seen;
    // Ticks, drains and sleeps until the condition holds, for at most 2000 rounds of at least 1 ms
    // each, so a missing callback fails the test instead of hanging it. The condition is checked
    // again at the end because the last round may have met it.
    auto pump = [&](auto until) {
        for (int i = 0; i < 2000 && !until(); ++i) {
            network.Tick(0.005f);
            for (auto& l : r.Take()) seen.push_back(l);
            std::this_thread::sleep_for(1ms);
        }
        return until();
    };
    ASSERT_TRUE(pump([&] { return network.IsRewardedVideoAvailable(); }));
    for (int round = 0; round < 3; ++round) {
        network.ShowRewardedVideo("r");
        // CurrentScreen() can be null, so it is tested before its field is read.
        ASSERT_TRUE(pump([&] { return network.CurrentScreen() && network.CurrentScreen()->rewardEarned; }));
        network.CloseScreen();
        ASSERT_TRUE(pump([&] {
            // The seen list is never cleared, so the count of closes grows by one each round.
            // Waiting for the next video as well gives the following round something to show.
            return std::count(seen.begin(), seen.end(), "rewarded_closed") == round + 1 &&
                   network.IsRewardedVideoAvailable();
        }));
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "rewarded r"), 3);
    EXPECT_GE(std::count(seen.begin(), seen.end(), "banner_loaded"), 1);
    EXPECT_FALSE(r.offThread);
}

// Rejected cases fill in only the text and the result, as their numbers are not read. An override
// that is not named keeps the default: "fail=1" still expects a fill rate of 1 and a latency of
// 0.5. Zero counts as a given value, so "latency=0" is applied while "latency=-1" is refused.
TEST(AdOverridesTest, CommandLineTextIsCheckedAndApplied) {
    struct Case {
        std::string text;
        bool ok;
        float fill, latency;
        bool fail;
    };
    for (const Case& c : std::vector<Case>{{"fill=0.8,latency=0.3,fail=0", true, 0.8f, 0.3f, false},
                                           {"fail=1", true, 1, 0.5f, true},
                                           {"latency=0", true, 1, 0, false},
                                           {"fill=1.5", false},
                                           {"fail=0.5", false},
                                           {"latency=-1", false},
                                           {"fill=abc", false},
                                           {"fill=", false},
                                           {"speed=2", false},
                                           {"fill", false},
                                           {"fill=1,,fail=0", false},
                                           {"fill=1,", false},
                                           {"", false}}) {
        engine::AdOverrides o;
        std::string error;
        // An ASSERT, because the checks below it are chosen by c.ok and make sense only if the
        // parser agreed.
        ASSERT_EQ(engine::ParseAdOverrides(c.text, o, &error), c.ok) << c.text << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        AdNetworkSettings s;
        o.ApplyTo(s);
        EXPECT_FLOAT_EQ(s.fillRate, c.fill) << c.text;
        EXPECT_FLOAT_EQ(s.latencySeconds, c.latency) << c.text;
        EXPECT_EQ(s.failLoads, c.fail) << c.text;
    }
    // One countdown value sets the length of both full-screen advert kinds.
    engine::AdOverrides countdown;
    std::string error;
    ASSERT_TRUE(engine::ParseAdOverrides("countdown=1.5", countdown, &error));
    AdNetworkSettings s;
    countdown.ApplyTo(s);
    EXPECT_FLOAT_EQ(s.rewardedSeconds, 1.5f);
    EXPECT_FLOAT_EQ(s.interstitialSeconds, 1.5f);
}

}  // namespace
