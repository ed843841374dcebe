// The autoplay bot driving the real game headless: its arguments, the record it leaves in
// --state-out, and the two styles on a track that asks for balance.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "run_program.h"
#include "support/test_world.h"

namespace {

using app_test::Exec;
using app_test::Read;
using app_test::RunResult;

nlohmann::json Autoplay(const std::string& args) {
    const std::string dir = test::MakeTempDir("autoplay");
    RunResult r = Exec("--headless --seed 2 " + args + " --data-dir " + dir + "/data --state-out " + dir + "/s.json");
    EXPECT_EQ(r.code, 0) << r.output;
    return nlohmann::json::parse(Read(dir + "/s.json"));
}

TEST(Autoplay, BadArgumentsAreUsageErrors) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--autoplay=great", "--autoplay takes the style good or poor, not \"great\""},
        {"--autoplay --levels 0", "--levels takes a number of levels from 1, not \"0\""},
        {"--autoplay --levels many", "--levels takes a number of levels from 1, not \"many\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Exec(std::string("--headless ") + c.args);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// From a fresh data folder (the consent screen first) through two whole levels, each started by a
// tap to play and left from its outcome screen.
TEST(Autoplay, PlaysLevelsFromAFreshStartAndRecordsEach) {
    const nlohmann::json state = Autoplay("--autoplay --levels 2");
    const nlohmann::json& a = state["autoplay"];
    ASSERT_EQ(a["levels"], 2) << a.dump();
    EXPECT_EQ(a["wins"].get<int>() + a["losses"].get<int>(), 2);
    EXPECT_TRUE(a["faults"].empty()) << a["faults"].dump();
    int expected = 1;
    for (const auto& level : a["perLevel"]) {
        SCOPED_TRACE(level.dump());
        EXPECT_TRUE(level["outcome"] == "win" || level["outcome"] == "lose");
        if (level["outcome"] == "win") {
            EXPECT_EQ(level["level"], expected++);
            EXPECT_GT(level["coins"].get<int>(), 0);
            EXPECT_GE(level["seconds"].get<double>(), 20);
            EXPECT_LE(level["seconds"].get<double>(), 60);
        }
    }
    int starts = 0;
    for (const auto& e : state["hub"]) starts += e["event"] == "OnGameStart";
    EXPECT_EQ(starts, 2);
    EXPECT_GT(a["frameMs"]["frames"].get<long long>(), 0);
}

// Two beams a level: the practised player balances over both every time; the beginner, who looks
// at her lean late, falls off some.
TEST(Autoplay, TheBeginnerFallsOffBeamsThePractisedPlayerCrosses) {
    const std::string track = " --levels 3 --segments beam,eats_a,beam";
    const nlohmann::json good = Autoplay("--autoplay=good" + track)["autoplay"];
    EXPECT_EQ(good["wins"], 3) << good.dump();
    const nlohmann::json poor = Autoplay("--autoplay=poor" + track)["autoplay"];
    ASSERT_GE(poor["losses"].get<int>(), 1) << poor.dump();
    for (const auto& level : poor["perLevel"]) {
        if (level["outcome"] == "lose") {
            EXPECT_EQ(level["lostIn"].get<std::string>().rfind("beam at", 0), 0u) << level.dump();
        }
    }
}

// Ten levels in one run of the program, then the program started again on the same folder: it
// opens on the progress and the balance the first run ended with.
TEST(Autoplay, TenLevelsInOneRunAndTheProgressSurvivesARestart) {
    const std::string dir = test::MakeTempDir("autoplay");
    const std::string data = " --data-dir " + dir + "/data";
    RunResult played = Exec("--headless --seed 2 --autoplay=good --levels 10" + data + " --state-out " + dir + "/played.json");
    ASSERT_EQ(played.code, 0) << played.output;
    const nlohmann::json first = nlohmann::json::parse(Read(dir + "/played.json"));
    ASSERT_EQ(first["autoplay"]["wins"], 10) << first["autoplay"].dump();
    ASSERT_EQ(first["prefs"]["Level"], 10);
    const int balance = first["prefs"]["SoftCurrency"].get<int>();
    EXPECT_GT(balance, 0);

    RunResult again = Exec("--headless --seconds 3" + data + " --state-out " + dir + "/again.json");
    ASSERT_EQ(again.code, 0) << again.output;
    const nlohmann::json second = nlohmann::json::parse(Read(dir + "/again.json"));
    EXPECT_EQ(second["prefs"]["Level"], 10);
    EXPECT_EQ(second["prefs"]["SoftCurrency"], balance);
    EXPECT_EQ(second["panels"]["current"], "StartPanel") << "no consent screen again";
    EXPECT_EQ(second["level"]["number"], 11);
}

}  // namespace
