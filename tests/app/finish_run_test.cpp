// The end of a level as a player meets it: scripted headless runs of the game through the regular
// finish (without taps and with many), and which levels end in a boss finish.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/test_world.h"

namespace {

using app_test::Exec;
using app_test::Read;
using app_test::RunResult;

// The finger goes down to start and stays down; from `tapsFrom` on it taps every 0.09 s.
std::string Script(double tapsFrom) {
    nlohmann::json events = nlohmann::json::array();
    events.push_back({{"t", 0.5}, {"type", "down"}, {"x", 270}, {"y", 400}});
    if (tapsFrom > 0) {
        events.push_back({{"t", tapsFrom - 0.05}, {"type", "up"}, {"x", 270}, {"y", 400}});
        for (double t = tapsFrom; t < tapsFrom + 3.6; t += 0.09) {
            events.push_back({{"t", t}, {"type", "down"}, {"x", 270}, {"y", 400}});
            events.push_back({{"t", t + 0.04}, {"type", "up"}, {"x", 270}, {"y", 400}});
        }
    }
    return events.dump();
}

struct Played {
    nlohmann::json state;
    std::vector<std::string> events;
    int winCoins = -1;
    double tapStart = -1;
};

Played PlayRegularFinish(double tapsFrom) {
    const std::string dir = test::MakeTempDir("finish-run");
    // The distance upgrade at level 10 opens 31 tiles: the barriers do not cut these flights short.
    test::WriteFile(dir, "data/prefs.json", R"({"PrivacyPolicy": 1, "LevelUpgradeWells": 10})");
    test::WriteFile(dir, "input.json", Script(tapsFrom));
    RunResult r = Exec("--headless --seed 3 --seconds 22 --level 1 --segments Eats --data-dir " + dir + "/data --input " +
                       dir + "/input.json --state-out " + dir + "/s.json");
    EXPECT_EQ(r.code, 0) << r.output;
    Played run;
    run.state = nlohmann::json::parse(Read(dir + "/s.json"));
    for (auto& e : run.state["hub"]) {
        const std::string name = e["event"];
        if (name.rfind("OnFinish", 0) != 0 && name != "OnGameWin") continue;
        run.events.push_back(name);
        if (name == "OnGameWin") run.winCoins = e["args"][0];
        if (name == "OnFinishTapStart") run.tapStart = e["time"];
    }
    return run;
}

TEST(FinishRun, TheRegularFinishPaysTheFarthestTileTimesHerSizeAndTapsSendTheRivalFarther) {
    const Played idle = PlayRegularFinish(0);
    // The tap phase starts about 7.7 s in (the level is Eats between its start and the finish).
    ASSERT_GT(idle.tapStart, 5);
    const Played tapped = PlayRegularFinish(idle.tapStart + 0.1);
    for (const Played* r : {&idle, &tapped}) {
        const auto& finish = r->state["finish"];
        SCOPED_TRACE(finish.dump());
        EXPECT_EQ(finish["kind"], "regular");
        EXPECT_EQ(finish["phase"], "won");
        ASSERT_TRUE(finish["tile"].is_string());
        const std::string tile = finish["tile"];
        const float multiplier = std::stof(tile.substr(1));
        const float health = r->state["player"]["health"];
        EXPECT_EQ(r->winCoins, static_cast<int>(multiplier * health)) << tile << " x " << health;
        EXPECT_EQ(finish["coins"], r->winCoins);
        EXPECT_EQ(r->state["player"]["state"], "FinishState");
        EXPECT_EQ(r->state["panels"]["current"], "WinPanel");
        EXPECT_EQ(r->events.front(), "OnFinishTapStart");
        EXPECT_EQ(r->events.back(), "OnGameWin");
    }
    // Pumped up by the taps (and back at full speed), she is bigger and sends the rival farther.
    EXPECT_NE(std::find(tapped.events.begin(), tapped.events.end(), "OnFinishBonusTap"), tapped.events.end());
    EXPECT_EQ(std::find(idle.events.begin(), idle.events.end(), "OnFinishBonusAssTap"), idle.events.end());
    EXPECT_GT(tapped.state["player"]["health"].get<float>(), idle.state["player"]["health"].get<float>() + 3);
    EXPECT_GT(tapped.state["finish"]["rivalZ"].get<float>(), idle.state["finish"]["rivalZ"].get<float>() + 10);
    EXPECT_GT(tapped.state["finish"]["tapShare"].get<float>(), 0.2f);
    EXPECT_GT(tapped.winCoins, idle.winCoins);
}

TEST(FinishRun, EveryThirdLevelIsABossLevelUnlessTheSwitchSaysOtherwise) {
    struct Case {
        const char* prefs;
        std::vector<std::string> finishes;
    };
    const std::string R = "regular", F = "fight";
    const Case cases[] = {{R"({})", {R, R, F, R, R, F, R, R, F}},
                          {R"({"PeriodShowBoss": "period_2"})", {R, F, R, F, R, F, R, F, R}}};
    for (const Case& c : cases) {
        const std::string dir = test::MakeTempDir("finish-tracks");
        test::WriteFile(dir, "prefs.json", c.prefs);
        RunResult r = Exec("--print-tracks 9 --seed 1 --data-dir " + dir);
        ASSERT_EQ(r.code, 0) << r.output;
        const auto tracks = nlohmann::json::parse(r.output.substr(r.output.find('[')));
        std::vector<std::string> finishes;
        for (auto& t : tracks) finishes.push_back(t["finish"]);
        EXPECT_EQ(finishes, c.finishes) << c.prefs;
    }
}

// The fight gate's arrow sweeps on its own clock: taps a second apart, started at different moments
// of its sweep, hit well or badly, and each fight ends as the health bars say. A loss opens the
// lose panel, whose retry replays the same level.
TEST(FinishRun, AtABossLevelSheStopsAtTheLineAndTheFightGateDecidesTheLevel) {
    const auto play = [](const std::string& dir, double seconds, const nlohmann::json& input) {
        test::WriteFile(dir, "data/prefs.json", R"({"PrivacyPolicy": 1})");
        test::WriteFile(dir, "input.json", input.dump());
        RunResult r = Exec("--headless --seed 3 --seconds " + std::to_string(seconds) +
                           " --level 3 --segments Eats --data-dir " + dir + "/data --input " + dir +
                           "/input.json --state-out " + dir + "/s.json");
        EXPECT_EQ(r.code, 0) << r.output;
        return nlohmann::json::parse(Read(dir + "/s.json"));
    };
    int wins = 0, losses = 0;
    for (double offset = 0.05; offset < 1 && !(wins && losses); offset += 0.15) {
        SCOPED_TRACE(offset);
        const std::string dir = test::MakeTempDir("finish-boss");
        // Held to the line, then a tap at the fight gate every second.
        nlohmann::json script = nlohmann::json::array();
        script.push_back({{"t", 0.5}, {"type", "down"}, {"x", 270}, {"y", 400}});
        script.push_back({{"t", 10.9}, {"type", "up"}, {"x", 270}, {"y", 400}});
        for (double t = 11 + offset; t < 26; t += 1) {
            script.push_back({{"t", t}, {"type", "down"}, {"x", 270}, {"y", 400}});
            script.push_back({{"t", t + 0.05}, {"type", "up"}, {"x", 270}, {"y", 400}});
        }
        const auto state = play(dir, 27, script);
        EXPECT_EQ(state["finish"]["kind"], "boss");
        EXPECT_EQ(state["finish"]["phase"], "fight");
        std::vector<std::string> events;
        for (auto& e : state["hub"]) events.push_back(e["event"]);
        const auto count = [&](const char* name) { return std::count(events.begin(), events.end(), name); };
        ASSERT_EQ(count("OnGameGateWin") + count("OnGameLose"), 1) << state["fight"].dump();
        const bool won = count("OnGameGateWin") == 1;
        ++(won ? wins : losses);
        EXPECT_LT(std::find(events.begin(), events.end(), "OnFightJiggleStart"),
                  std::find(events.begin(), events.end(), won ? "OnGameGateWin" : "OnGameLose"));
        EXPECT_EQ(state["fight"][won ? "enemyHealth" : "playerHealth"], 0);
        EXPECT_GT(state["fight"][won ? "playerHealth" : "enemyHealth"].get<float>(), 0);
        EXPECT_FALSE(state["fight"]["active"].get<bool>());
        EXPECT_EQ(state["panels"]["current"], won ? "WinGate" : "LosePanel");
        EXPECT_EQ(state["prefs"]["Level"], won ? 3 : 2);
        EXPECT_EQ(state["player"]["state"], "FinishState") << "she waits at the line, not running on";
        if (won || losses > 1) continue;

        // The lose panel's retry (the same run replayed up to it) starts level 3 again.
        bool retry = false;
        for (const auto& b : state["buttons"])
            if (b["path"] == "Canvas/LosePanel/RetryButton") {
                const double x = b["rect"][0].get<double>() + b["rect"][2].get<double>() / 2;
                const double y = b["rect"][1].get<double>() + b["rect"][3].get<double>() / 2;
                script.push_back({{"t", 26.5}, {"type", "down"}, {"x", x}, {"y", y}});
                script.push_back({{"t", 26.55}, {"type", "up"}, {"x", x}, {"y", y}});
                retry = true;
            }
        ASSERT_TRUE(retry) << state["buttons"].dump();
        const auto replay = play(dir, 28, script);
        EXPECT_EQ(replay["panels"]["current"], "StartPanel");
        EXPECT_EQ(replay["prefs"]["Level"], 2) << "the same level again";
        EXPECT_EQ(replay["level"]["number"], 3);
        EXPECT_EQ(replay["level"]["finish"], "fight");
    }
    EXPECT_GT(wins, 0) << "no moment of the sweep wins";
    EXPECT_GT(losses, 0) << "no moment of the sweep loses";
}

}  // namespace
