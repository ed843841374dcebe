// The analytics stand-ins: their JSON-line logs, what they answer, a writer killed at random
// moments, and delivery to a collector on the loopback address through an outage and a restart.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/platform/platform_test_support.h"
#include "engine/services/ad_network.h"
#include "engine/services/analytics_sdks.h"
#include "support/kill_loop.h"
#include "support/local_http_server.h"
#include "support/test_world.h"

namespace {
using namespace std::chrono_literals;
using engine::AnalyticsHub;
using engine::AnalyticsParams;
using engine::AnalyticsSettings;
using nlohmann::json;

// Splits the file at each newline. Bytes after the last newline come back as a final "<torn: ...>"
// entry, so a half-written tail is kept as evidence: "a\nb" gives "a" and "<torn: b>". A file that
// can't be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = all.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(all.substr(at, nl - at));
    if (at != all.size()) lines.push_back("<torn: " + all.substr(at) + ">");
    return lines;
}

// Parses with exceptions off, so a bad or torn line becomes a discarded value in its place and
// index i still matches line i of the file.
std::vector<json> Events(const std::string& path) {
    std::vector<json> out;
    for (auto& l : Lines(path)) out.push_back(json::parse(l, nullptr, false));
    return out;
}

// Frames of the main loop: the hub's deliveries and the answers posted to the main thread.
void Pump(AnalyticsHub& hub, std::chrono::milliseconds span, const std::function<bool()>& until = {}) {
    // Running out of time is not reported here, so callers that pass a condition check the result
    // themselves afterwards.
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        hub.Tick();
        engine::MainThread::Drain();
        // The condition is tested only after both the hub and the posted answers had their turn.
        // Without one, the loop runs for the whole span.
        if (until && until()) return;
        std::this_thread::sleep_for(2ms);
    }
}

TEST(AnalyticsLogTest, EveryEventIsAWholeLineWithItsTimeSessionAndOrder) {
    const std::string folder = test::MakeTempDir() + "/analytics";
    // Kept outside the block so that the second hub can be compared with the first after that one
    // is destroyed.
    std::string installId, deviceId;
    {
        AnalyticsHub hub(folder, AnalyticsSettings{}, "", 1);
        hub.EventAnalytics().ReportEvent("level_start", AnalyticsParams{{"level_number", 3}, {"level_count", 7}});
        // 0.1f widened to double would print as 0.10000000149011612, and the check below wants
        // plain 0.1. That check searches the raw line because nlohmann::json sorts object keys
        // when it parses, which would hide the order they were written in.
        hub.EventAnalytics().ReportEvent("game_complete_level",
                                         AnalyticsParams{{"level_number", 3}, {"burger_count", 0.1f}, {"broccoli_count", 2.0f}});
        hub.EventAnalytics().ReportEvent("session_start");
        hub.GameStats().AddDesignEvent("game_start_level", AnalyticsParams{{"level_number", 3}});
        hub.Attribution().SendEvent("af_level_achieved5", {});
        hub.AnalyticsService().LogEvent("custom_ad_impression",
                                        AnalyticsParams{{"ad_platform", "house_mediation"}, {"value", 0.0123}});
        installId = hub.Install().Id();
        deviceId = hub.Attribution().DeviceId();
    }
    auto ea = Events(folder + "/event_analytics.jsonl");
    ASSERT_EQ(ea.size(), 3u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (std::size_t i = 0; i < ea.size(); ++i) {
        // Numbering starts at 0, so an event's number within the session equals its position in
        // this freshly created file.
        EXPECT_EQ(ea[i]["seq"], i);
        EXPECT_EQ(ea[i]["session"], 1);
        EXPECT_TRUE(std::regex_match(ea[i]["time"].get<std::string>(), iso)) << ea[i]["time"];
        // The category belongs to the game statistics log, where "design" is expected further
        // down. Here the key must be absent, not just empty.
        EXPECT_FALSE(ea[i].contains("category"));
    }
    EXPECT_EQ(ea[0]["name"], "level_start");
    // Parameters keep the order they were given in, and a float reads as written.
    EXPECT_NE(Lines(folder + "/event_analytics.jsonl")[1].find(
                  R"("params":{"level_number":3,"burger_count":0.1,"broccoli_count":2.0})"),
              std::string::npos);
    // An event reported without parameters still carries an empty object, so readers of the log
    // can rely on "params" being there.
    EXPECT_EQ(ea[2]["params"], json::object());
    auto ga = Events(folder + "/game_stats.jsonl");
    ASSERT_EQ(ga.size(), 1u);
    EXPECT_EQ(ga[0]["category"], "design");
    EXPECT_EQ(Events(folder + "/attribution.jsonl").at(0)["name"], "af_level_achieved5");
    EXPECT_DOUBLE_EQ(Events(folder + "/analytics_service.jsonl").at(0)["params"]["value"].get<double>(), 0.0123);

    // The next start is the next session of the same installation.
    AnalyticsHub again(folder, AnalyticsSettings{}, "", 1);
    EXPECT_EQ(again.Install().Id(), installId);
    EXPECT_EQ(again.Install().Session(), 2);
    EXPECT_EQ(again.Attribution().DeviceId(), deviceId);
    again.EventAnalytics().ReportEvent("session_start");
    // This hub is still alive while its log is read, so the lines have to be flushed first. The
    // first session's logs were read after its hub was gone.
    again.Flush();
    auto next = Events(folder + "/event_analytics.jsonl");
    ASSERT_EQ(next.size(), 4u);
    // The second session appends to the three lines already there and counts from 0 again, so only
    // session and number together identify an event.
    EXPECT_EQ(next[3]["session"], 2);
    EXPECT_EQ(next[3]["seq"], 0);
}

TEST(AnalyticsSdkTest, StartsAndAnswersComeOnALaterFrameAndKeysAreNotWritten) {
    const std::string folder = test::MakeTempDir() + "/analytics";
    AnalyticsSettings settings;
    // This status should come back word for word from the dependency check, and it also makes
    // Available() false at the end of the block.
    settings.dependencyStatus = "UnavailableMissing";
    {
        AnalyticsHub hub(folder, settings, "", 1);
        std::vector<std::string> seen;
        // Each answer appends to one shared list, so the list shows the order of arrival as well
        // as the content.
        hub.Attribution().onConversionDataSuccess.Subscribe([&](const std::string& data) {
            json j = json::parse(data);
            seen.push_back("conversion " + j["af_status"].get<std::string>() +
                           (j["is_first_launch"].get<bool>() ? " first" : " later"));
        });
        hub.Attribution().SetDebug(false);
        hub.Attribution().Init("secret-dev-key", "", true);
        hub.Attribution().Start();
        hub.AnalyticsService().CheckAndFixDependencies([&](const std::string& s) { seen.push_back("dependencies " + s); });
        hub.GameStats().onInitialized.Subscribe([&] { seen.push_back("game stats initialised"); });
        hub.GameStats().Initialize();
        // The callback runs during the Drain below, while the hub is still alive. It activates the
        // app on both sides of switching advertiser id collection on, so the log must show the
        // flag as false first (entry 1) and as true later (entry 3).
        hub.Social().Init([&] {
            seen.push_back("social initialised");
            hub.Social().ActivateApp();
            hub.Social().SetAdvertiserIdCollectionEnabled(true);
            hub.Social().ActivateApp();
        });
        hub.EventAnalytics().Activate("secret-api-key");
        hub.Tracking().Request([&](engine::TrackingStatus s) { seen.push_back("tracking " + engine::EnumName(s)); });
        EXPECT_TRUE(seen.empty()) << "answered inside the call";
        EXPECT_FALSE(hub.GameStats().IsInitialized());
        // A single drain has to deliver all five answers, in the order in which the calls above
        // were made.
        engine::MainThread::Drain();
        EXPECT_EQ(seen, (std::vector<std::string>{"conversion Organic first", "dependencies UnavailableMissing",
                                                  "game stats initialised", "social initialised", "tracking Authorized"}));
        EXPECT_FALSE(hub.AnalyticsService().Available());
        EXPECT_TRUE(hub.GameStats().IsInitialized());
        EXPECT_TRUE(hub.Social().IsInitialized());
    }
    auto social = Events(folder + "/social.jsonl");
    ASSERT_EQ(social.size(), 4u);
    EXPECT_EQ(social[1]["params"]["advertiser_id_collected"], false);
    EXPECT_EQ(social[3]["params"]["advertiser_id_collected"], true);
    // Both keys passed in above contain the word "secret", so searching the raw lines of all five
    // logs finds either of them in any field.
    for (const char* sdk : {"attribution", "event_analytics", "social", "game_stats", "analytics_service"})
        for (auto& line : Lines(folder + "/" + sdk + ".jsonl")) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

    // The tracking answer is the first one given, whatever the settings say later.
    settings.trackingAnswer = "Denied";
    // Opens the same folder again, so the earlier answer is there to be found and must win over
    // "Denied".
    AnalyticsHub later(folder, settings, "", 1);
    EXPECT_EQ(later.Tracking().Status(), engine::TrackingStatus::Authorized);
}

// A child process logs events as fast as it can and is killed at a random moment; the logs must
// hold only whole lines, each session's numbers without a gap.
TEST(AnalyticsLogTest, WriterKilledAtRandomMomentsLeavesOnlyWholeLines) {
    const std::string folder = test::MakeTempDir();
    // The body runs once in each of 30 rounds, all writing to the same folder. Every round opens
    // its own session and adds to the same log, which is why 30 sessions are expected at the end.
    test::KillRepeatedly(30, 20260517, 20000, [&](const std::function<void()>& ready) {
        engine::Log::SetEchoToStderr(false);
        engine::AnalyticsInstall install(folder);
        engine::AnalyticsWriter writer(0);
        engine::AnalyticsLog log("event_analytics", folder, install, writer);
        // Lines of many lengths, most of them written in more than one piece by a plain writer.
        for (int n = 0;; ++n) {
            // The padding length steps by 37 and wraps at 3000: n = 1 gives 37, n = 81 gives 2997,
            // n = 82 gives 34. The line ends therefore fall at constantly changing offsets.
            log.Append("level_finish", AnalyticsParams{{"level_number", n}, {"pad", std::string(n * 37 % 3000, 'x')}});
            // Events 0 to 50 are flushed before the round reports ready, so each session has at
            // least 51 lines on disk however soon the kill comes after that. The lower bound on
            // the total rests on this.
            if (n == 50) {
                writer.Flush();
                ready();
            }
            if (n % 64 == 0) std::this_thread::yield();
        }
    });
    std::map<long long, long long> nextSeq;
    std::size_t total = 0;
    // Reads every line and not just the tail: a half line left by one round would run into the
    // first line of the next and fail to parse in the middle of the file.
    for (const std::string& line : Lines(folder + "/event_analytics.jsonl")) {
        json j = json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "torn line: " << line.substr(0, 80);
        long long session = j["session"], seq = j["seq"];
        // A session seen for the first time starts at 0 in the map, so its first line must be
        // number 0 and each further one exactly one higher. A lost, repeated or swapped event
        // stops the test here.
        ASSERT_EQ(seq, nextSeq[session]++) << "session " << session;
        ++total;
    }
    EXPECT_EQ(nextSeq.size(), 30u);
    EXPECT_GE(total, 30u * 51);
}

// The collector on the loopback address: it counts every event it is sent.
struct Collector {
    test::LocalHttpServer server;
    // Built anew from the recorded requests on each call, one document per request body. A body
    // that is not JSON shows up as a discarded value and does not throw.
    std::vector<json> Batches() {
        std::vector<json> out;
        for (auto& r : server.Requests()) out.push_back(json::parse(r.body, nullptr, false));
        return out;
    }
    // (session, seq) of every event received, in arrival order.
    std::vector<std::pair<long long, long long>> Received() {
        std::vector<std::pair<long long, long long>> ids;
        for (auto& b : Batches())
            for (auto& e : b["events"]) ids.push_back({e["session"], e["seq"]});
        return ids;
    }
};

TEST(AnalyticsOutboxTest, CollectorGetsEveryEventOnceThroughAnOutageAndARestart) {
    Collector collector;
    const std::string folder = test::MakeTempDir() + "/analytics";
    AnalyticsSettings settings;
    settings.collectorUrl = collector.server.Url("/collect");
    // With at most 5 events to a batch, the first 12 need three requests or more.
    settings.batchSize = 5;
    // Short intervals let several deliveries and retries fit into the fractions of a second that
    // the test pumps.
    settings.flushSeconds = 0.05f;
    settings.retryMinSeconds = 0.05f;
    settings.retryMaxSeconds = 0.2f;
    settings.timeoutSeconds = 2;
    platform_test::ErrorLog warnings(engine::LogLevel::Warning);
    std::string install;
    {
        AnalyticsHub hub(folder, settings, "", 1);
        install = hub.Install().Id();
        // These become numbers 0 to 11 of session 1.
        for (int i = 0; i < 12; ++i) hub.EventAnalytics().ReportEvent("level_start", AnalyticsParams{{"level_number", i}});
        hub.EventAnalytics().SendEventsBuffer();
        Pump(hub, 5s, [&] { return collector.Received().size() == 12; });
        ASSERT_EQ(collector.Received().size(), 12u);
        auto batches = collector.Batches();
        EXPECT_EQ(batches[0]["sdk"], "event_analytics");
        EXPECT_EQ(batches[0]["install"], install);
        for (auto& b : batches) EXPECT_LE(b["events"].size(), 5u);
        EXPECT_EQ(collector.server.Requests()[0].contentType, "application/json");

        // The collector goes away: events wait in the outbox and the pause grows.
        collector.server.Stop();
        // Numbers 12 to 21 of session 1. None of them can arrive before this hub is gone, so they
        // must survive on disk for the next one.
        for (int i = 0; i < 10; ++i) hub.EventAnalytics().ReportEvent("level_finish", AnalyticsParams{{"i", i}});
        hub.EventAnalytics().SendEventsBuffer();
        // No condition here: the whole span is spent on failing attempts, enough for the pause to
        // grow beyond its 0.05 second minimum.
        Pump(hub, 600ms);
        EXPECT_GT(hub.OutboxOf("event_analytics")->RetryPause(), 0.05);
        EXPECT_EQ(std::count_if(warnings.lines.begin(), warnings.lines.end(),
                                [](auto& w) { return w.find("event_analytics events not delivered") != std::string::npos; }),
                  1)
            << "one warning for the whole outage";
    }
    // The game stops and starts again while the collector is still away.
    AnalyticsHub hub(folder, settings, "", 1);
    // Numbers 0 to 2 of session 2, queued behind the ten left over. Together with the 12 already
    // delivered that makes the 25 expected below.
    for (int i = 0; i < 3; ++i) hub.EventAnalytics().ReportEvent("level_start", AnalyticsParams{{"after_restart", i}});
    hub.EventAnalytics().SendEventsBuffer();
    // Lets the restarted hub meet the outage itself before the collector returns.
    Pump(hub, 200ms);
    // The hub keeps the address it was given at the start, so the server has to come back on that
    // same address.
    collector.server.Start();
    Pump(hub, 10s, [&] { return collector.Received().size() >= 25; });
    Pump(hub, 300ms);  // anything sent twice would come now

    auto ids = collector.Received();
    ASSERT_EQ(ids.size(), 25u) << "none lost, none twice";
    // Pairs compare by session first and then by number, so the backlog of session 1 must arrive
    // before anything from session 2. Equal neighbours would still count as sorted; the set on the
    // next line rules those out.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "in the order they were logged";
    EXPECT_EQ(std::set(ids.begin(), ids.end()).size(), 25u);
    EXPECT_EQ(ids.front(), std::make_pair(1LL, 0LL));
    EXPECT_EQ(ids.back(), std::make_pair(2LL, 2LL));
    for (auto& b : collector.Batches()) EXPECT_EQ(b["install"], install);
    // A successful delivery clears the pause, so the next outage starts again from the shortest
    // wait.
    EXPECT_EQ(hub.OutboxOf("event_analytics")->RetryPause(), 0);
}

TEST(AnalyticsOutboxTest, WithoutACollectorNothingIsSentAndAnImpressionIsLogged) {
    const std::string folder = test::MakeTempDir() + "/analytics";
    AnalyticsHub hub(folder, AnalyticsSettings{}, "", 1);
    // Default settings name no collector, so no outbox exists and callers of OutboxOf must expect
    // null.
    EXPECT_EQ(hub.OutboxOf("event_analytics"), nullptr);
    engine::AdImpression impression;
    impression.adUnit = "rewarded_video";
    impression.adNetwork = "HouseDirect";
    impression.instanceName = "HouseDirect_rewarded_video";
    impression.placement = "gift_box";
    impression.revenue = 0.021;
    hub.GameStats().AddImpressionEvent(engine::AdNetwork::PlatformName, impression);
    hub.GameStats().AddAdEvent(engine::GameStatsAdAction::Show, engine::GameStatsAdType::RewardedVideo,
                               engine::AdNetwork::PlatformName, "gift_box");
    hub.Flush();
    auto ga = Events(folder + "/game_stats.jsonl");
    ASSERT_EQ(ga.size(), 2u);
    EXPECT_EQ(ga[0]["category"], "impression");
    EXPECT_EQ(ga[0]["params"]["revenue"], 0.021);
    EXPECT_EQ(ga[0]["params"]["mediation"], "house_mediation");
    // Comparing the whole object also catches a parameter too many, which checks on single keys
    // would miss.
    EXPECT_EQ(ga[1]["params"], (json{{"action", "Show"}, {"type", "RewardedVideo"}, {"sdk", "house_mediation"},
                                     {"placement", "gift_box"}}));
}

}  // namespace
