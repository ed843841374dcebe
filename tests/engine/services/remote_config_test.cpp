// The remote configuration source: documents from a file or an address, what a bad one or a failed
// fetch leaves, the same document twice, and the values kept for the next start.
#include "engine/services/remote_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/platform/platform_test_support.h"
#include "engine/services/services_system.h"
#include "support/local_http_server.h"
#include "support/test_world.h"

namespace {
using namespace std::chrono_literals;
using engine::RemoteConfigSource;

// Warning lines while it lives.
struct Warnings : platform_test::ErrorLog {
    Warnings() : ErrorLog(engine::LogLevel::Warning) {}
};

// Fetches and runs the main loop until the answer is in.
void FetchAndWait(RemoteConfigSource& source) {
    source.Fetch();
    // The answer reaches the source through the main thread's queue, so Fetching() would stay true
    // without the Drain. 3000 passes of 2 ms give at least 6 seconds, more than the longest limit
    // of 5 that the sources here are given.
    for (int i = 0; i < 3000 && source.Fetching(); ++i) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(2ms);
    }
    // A fatal assertion leaves only this helper; the calling test carries on with its own checks.
    ASSERT_FALSE(source.Fetching()) << "no answer";
}

TEST(RemoteConfigTest, DocumentsAreTakenOrRefusedWhole) {
    // The reason is a piece of text the warning must contain. It is left empty for the good
    // document, which must cause no warning.
    struct Case {
        std::string document;
        bool good;
        std::string reason;
    };
    // The fourth document holds a valid "boss_period" next to an array. The valid key must not be
    // taken on its own, or "period_4" would show up where the kept "period_3" is expected. The
    // others fail earlier: cut off, not an object at the top, a null value, no content at all.
    const std::vector<Case> cases{
        {R"({"boss_period": "period_4", "rate_us_lvl": 5, "ratio": 0.25, "internet": false})", true, ""},
        {R"({"boss_period": "period_4",)", false, "not JSON"},
        {R"(["period_4"])", false, "not an object"},
        {R"({"boss_period": "period_4", "gift_view": ["gift_old"]})", false, "\"gift_view\" is array"},
        {R"({"boss_period": null})", false, "\"boss_period\" is null"},
        {"", false, "not JSON"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so values stored by the accepted document can't leak into
        // the next one.
        const std::string dir = test::MakeTempDir();
        test::WriteFile(dir, "remote.json", c.document);
        // Stands for what an earlier run kept, written as the same kind of flat object as a
        // delivered document.
        test::WriteFile(dir, "remote_config.json", R"({"boss_period": "period_3", "gift_view": "gift_butt"})");
        Warnings warnings;
        RemoteConfigSource source(dir + "/remote_config.json", dir + "/remote.json", 5);
        ASSERT_TRUE(source.Ready()) << "the kept values answer before any fetch";
        int updates = 0;
        source.onUpdated.Subscribe([&] { ++updates; });
        FetchAndWait(source);
        if (c.good) {
            EXPECT_EQ(updates, 1) << c.document;
            EXPECT_EQ(source.Get("boss_period", "x"), "period_4");
            // Numbers and booleans are handed out as text, spelled as in the document.
            EXPECT_EQ(source.Get("rate_us_lvl", "x"), "5");
            EXPECT_EQ(source.Get("ratio", "x"), "0.25");
            EXPECT_EQ(source.Get("internet", "x"), "false");
            EXPECT_EQ(source.Get("gift_view", "gift_butt"), "gift_butt") << "a key the new document lacks is gone";
            // The names come sorted. They include keys that were added, altered and removed:
            // "gift_view" is listed because the new document no longer has it.
            EXPECT_EQ(source.LastChanges(), (std::vector<std::string>{"boss_period", "gift_view", "internet",
                                                                     "rate_us_lvl", "ratio"}));
            EXPECT_TRUE(warnings.lines.empty());
        } else {
            // A refused document raises no update, keeps both stored values and leaves exactly one
            // warning, which gives the reason.
            EXPECT_EQ(updates, 0) << c.document;
            EXPECT_EQ(source.Get("boss_period", "x"), "period_3") << c.document;
            EXPECT_EQ(source.Get("gift_view", "x"), "gift_butt") << c.document;
            ASSERT_EQ(warnings.lines.size(), 1u) << c.document;
            EXPECT_NE(warnings.lines[0].find(c.reason), std::string::npos) << warnings.lines[0];
            EXPECT_NE(warnings.lines[0].find("the stored values stay"), std::string::npos);
        }
    }
}

TEST(RemoteConfigTest, TheSameDocumentTwiceChangesNothingAndTheValuesOutliveTheRun) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir, "remote.json", R"({"boss_period": "period_5", "show_int_lvl": "int_after_lvl_1"})");
    const std::string cache = dir + "/remote_config.json";
    {
        RemoteConfigSource source(cache, dir + "/remote.json", 5);
        // Nothing has been kept yet, so the source is not ready and each lookup returns the
        // caller's default.
        EXPECT_FALSE(source.Ready());
        EXPECT_EQ(source.Get("boss_period", "period_3"), "period_3");
        int updates = 0;
        source.onUpdated.Subscribe([&] { ++updates; });
        FetchAndWait(source);
        EXPECT_EQ(updates, 1);
        auto written = std::filesystem::last_write_time(cache);
        // Makes sure that a second write would get a visibly later modification time than the
        // first.
        std::this_thread::sleep_for(20ms);
        FetchAndWait(source);
        EXPECT_EQ(updates, 1) << "the same document raised a change";
        // The list describes the latest fetch only, so the changes of the first one are no longer
        // in it.
        EXPECT_TRUE(source.LastChanges().empty());
        EXPECT_EQ(std::filesystem::last_write_time(cache), written) << "the same document was written again";
    }
    // The next start: the kept values answer at once; a first delivery is announced even when it
    // brings nothing new, so the game learns that the configuration is there.
    RemoteConfigSource next(cache, dir + "/remote.json", 5);
    EXPECT_TRUE(next.Ready());
    EXPECT_EQ(next.Get("boss_period", "period_3"), "period_5");
    int updates = 0;
    next.onUpdated.Subscribe([&] { ++updates; });
    FetchAndWait(next);
    // Compare the second fetch above, where the same unchanged document raised nothing: only the
    // first delivery of a run is announced regardless of changes.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(next.LastChanges().empty());
}

TEST(RemoteConfigTest, FromAnAddressWithinItsTimeLimit) {
    test::HttpReply document;
    document.body = R"({"boss_period": "period_2"})";
    test::LocalHttpServer server(document);
    const std::string dir = test::MakeTempDir();
    // This fetch also stores "period_2" in the cache file. The failing sources below open the same
    // file and must still answer with that value.
    RemoteConfigSource fetched(dir + "/remote_config.json", server.Url("/config.json"), 5);
    FetchAndWait(fetched);
    EXPECT_EQ(fetched.Get("boss_period", ""), "period_2");
    EXPECT_EQ(server.Requests().at(0).method, "GET");

    struct Case {
        test::HttpReply reply;
        std::string reason;
    };
    // A silent reply stands for a server that accepts the request and never answers, so that only
    // the time limit can end the fetch.
    auto reply = [](int status, std::string body, bool silent = false) {
        test::HttpReply r;
        r.status = status;
        r.body = std::move(body);
        r.silent = silent;
        return r;
    };
    const std::vector<Case> cases{{reply(404, "gone"), "HTTP 404"}, {reply(200, "", true), "timed out"},
                                  {reply(200, "<html>"), "not JSON"}};
    for (const Case& c : cases) {
        // The same server keeps running and only its reply changes, so each case differs from the
        // successful fetch just in what comes back.
        server.SetReply(c.reply);
        Warnings warnings;
        RemoteConfigSource source(dir + "/remote_config.json", server.Url("/config.json"), 0.3f);
        auto start = std::chrono::steady_clock::now();
        FetchAndWait(source);
        // The limit is 0.3 seconds; the bound of 3 leaves room for a slow machine while still
        // showing that the limit was applied.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_EQ(source.Get("boss_period", ""), "period_2") << c.reason;
        ASSERT_EQ(warnings.lines.size(), 1u) << c.reason;
        EXPECT_NE(warnings.lines[0].find(c.reason), std::string::npos) << warnings.lines[0];
    }
    Warnings warnings;
    // A location without a scheme is read as a file path, and a missing file is reported in the
    // same way as a failed request: one warning.
    RemoteConfigSource missing(dir + "/remote_config.json", dir + "/no_such.json", 1);
    FetchAndWait(missing);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("no such file"), std::string::npos);
}

// The command line's file reaches the game statistics SDK, which fetches it when initialised.
TEST(RemoteConfigTest, CommandLineSourceReachesTheGameStatistics) {
    const std::string dir = test::MakeTempDir();
    test::WriteFile(dir, "doc.json", R"({"butt_motion": "butt_new"})");
    // The working folder belongs to the whole process, so it is remembered here and put back.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    engine::ServicesSystem::SetCommandLine({{}, "doc.json"});  // relative to the working folder
    {
        test::TestWorld world;
        // The folder changes back before anything is fetched. The relative "doc.json" must
        // therefore have been resolved by now, or Initialize() below would look for it in the
        // wrong place.
        std::filesystem::current_path(cwd);
        engine::GameStatsSdk* stats = engine::Services::GameStats();
        ASSERT_NE(stats, nullptr);
        int updates = 0;
        // Subscribed before Initialize(), because that call starts the fetch whose update is
        // counted.
        stats->OnRemoteConfigsUpdated().Subscribe([&] { ++updates; });
        stats->Initialize();
        // Frames run the main loop, which hands the fetched document over.
        world.Frames(3);
        EXPECT_EQ(updates, 1);
        EXPECT_TRUE(stats->IsRemoteConfigsReady());
        EXPECT_EQ(stats->GetRemoteConfigsValueAsString("butt_motion", "butt_old"), "butt_new");
        EXPECT_EQ(stats->GetRemoteConfigsValueAsString("gift_view", "gift_butt"), "gift_butt");
        EXPECT_TRUE(std::filesystem::exists(world.DataDir() + "/remote_config.json"));
        EXPECT_TRUE(std::filesystem::exists(world.DataDir() + "/analytics/install.json"));
    }
    // The setting is static and outlives this test, so it is reset to keep later tests from
    // fetching the file.
    engine::ServicesSystem::SetCommandLine({});
}

}  // namespace
