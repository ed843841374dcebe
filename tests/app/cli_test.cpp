// The executable as a user runs it: options, exit codes, state snapshots, the data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/test_world.h"

namespace fs = std::filesystem;

namespace {
const std::string kBinary = std::string(SNACK_BINARY_DIR) + "/app/snack-sprint";

struct RunResult {
    int code;
    std::string output;
};

RunResult Exec(const std::string& args) {
    std::string cmd = kBinary + " " + args + " 2>&1";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Cli, BadArgumentsPrintUsageAndExit2) {
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--seed x", "--window 10x", "--seconds nan"}) {
        RunResult r = Exec(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.output.find("usage: snack-sprint"), std::string::npos) << args;
    }
    RunResult help = Exec("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--state-out"), std::string::npos);
}

TEST(Cli, SameSeedInputAndDataGiveByteIdenticalState) {
    std::string dir = test::MakeTempDir("cli");
    test::WriteFile(dir, "input.json", R"([{"t": 0.1, "type": "down", "x": 270, "y": 480},
                                          {"t": 0.3, "type": "move", "x": 300, "y": 480},
                                          {"t": 0.5, "type": "up", "x": 300, "y": 480}])");
    std::string outs[2];
    for (int i = 0; i < 2; ++i) {
        std::string data = dir + "/data" + std::to_string(i);
        std::string out = dir + "/state" + std::to_string(i) + ".json";
        RunResult r = Exec("--headless --seed 5 --frames 120 --data-dir " + data + " --input " + dir + "/input.json --state-out " + out);
        ASSERT_EQ(r.code, 0) << r.output;
        outs[i] = Read(out);
    }
    EXPECT_EQ(outs[0], outs[1]);
    auto state = nlohmann::json::parse(outs[0]);
    EXPECT_EQ(state["frame"], 120);
    EXPECT_NEAR(state["time"].get<double>(), 2.0, 1e-3);
    EXPECT_TRUE(state["scenes"].is_array());
    EXPECT_FALSE(state["scenes"].empty());
    EXPECT_TRUE(state["prefs"].is_object());
}

TEST(Cli, SecondsStopOnTheGameClockAndTheLogLandsInTheDataFolder) {
    std::string dir = test::MakeTempDir("cli");
    RunResult r = Exec("--headless --seconds 0.5 --data-dir " + dir + " --state-out " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    auto state = nlohmann::json::parse(Read(dir + "/s.json"));
    EXPECT_EQ(state["frame"], 30);
    EXPECT_TRUE(fs::exists(dir + "/game.log"));
}

TEST(Cli, CorruptPreferencesAreSetAsideAndTheGameStarts) {
    std::string dir = test::MakeTempDir("cli");
    test::WriteFile(dir, "prefs.json", "{ not json");
    RunResult r = Exec("--headless --frames 2 --data-dir " + dir);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("error: "), std::string::npos);
    bool asideFound = false;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
            asideFound = true;
            EXPECT_EQ(Read(e.path().string()), "{ not json") << "the bad file is kept whole";
        }
    EXPECT_TRUE(asideFound);
}

TEST(Cli, BadInputScriptIsAClearError) {
    std::string dir = test::MakeTempDir("cli");
    test::WriteFile(dir, "input.json", R"([{"t": "soon", "type": "down"}])");
    RunResult r = Exec("--headless --frames 2 --data-dir " + dir + " --input " + dir + "/input.json");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("--input"), std::string::npos);
}

TEST(Cli, LevelAndSegmentsChooseTheTrackAndTheHubIsRecorded) {
    struct Bad {
        const char* args;
        const char* says;
    };
    for (const Bad& b : {Bad{"--level 0", "--level"}, Bad{"--level -4", "--level"}, Bad{"--level two", "--level"},
                         Bad{"--segments glass_a,,beam", "--segments"},
                         Bad{"--headless --frames 1 --segments glass_a,window_box", "\"window_box\""}}) {
        RunResult r = Exec(b.args);
        EXPECT_EQ(r.code, 2) << b.args;
        EXPECT_NE(r.output.find(b.says), std::string::npos) << b.args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: snack-sprint"), std::string::npos) << b.args;
    }

    std::string dir = test::MakeTempDir("cli");
    test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})");
    test::WriteFile(dir, "input.json", R"([{"t": 0.5, "type": "down", "x": 270, "y": 300}])");
    RunResult r = Exec("--headless --seed 3 --seconds 2 --level 5 --segments glass_a,Eats,brick_wall --data-dir " + dir +
                       " --input " + dir + "/input.json --state-out " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    auto state = nlohmann::json::parse(Read(dir + "/s.json"));
    EXPECT_EQ(state["prefs"]["Level"], 4);
    EXPECT_EQ(state["level"]["number"], 5);
    std::vector<std::string> laid;
    for (auto& s : state["level"]["segments"]) laid.push_back(s["name"]);
    EXPECT_EQ(laid, (std::vector<std::string>{"start_ground", "glass_a", "eats_a", "brick_wall", "finish_connect"}));
    // Every stretch starts where the one before it ends.
    for (std::size_t i = 1; i < state["level"]["segments"].size(); ++i)
        EXPECT_NEAR(state["level"]["segments"][i]["from"].get<double>(),
                    state["level"]["segments"][i - 1]["to"].get<double>(), 1e-3);

    std::vector<std::string> events;
    for (auto& e : state["hub"]) {
        events.push_back(e["event"]);
        EXPECT_TRUE(e["args"].is_array());
        EXPECT_TRUE(e["frame"].is_number_integer());
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "OnGamePalitra");
    EXPECT_NE(std::find(events.begin(), events.end(), "OnGameLoad"), events.end());
    auto start = std::find(events.begin(), events.end(), "OnGameStart");
    ASSERT_NE(start, events.end());
    EXPECT_NEAR(state["hub"][start - events.begin()]["time"].get<double>(), 0.5, 0.02);
}
