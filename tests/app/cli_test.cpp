// The executable as a user runs it: options, exit codes, state snapshots, the data folder.
#include <gtest/gtest.h>

#include <cstdio>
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

// Runs a shell command line, output and errors together.
RunResult Shell(const std::string& commandLine) {
    std::string cmd = commandLine + " 2>&1";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

RunResult Exec(const std::string& args) { return Shell(kBinary + " " + args); }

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
    for (const char* control : {"hold", "drag", "F11", "Alt+Enter", "Esc"})
        EXPECT_NE(help.output.find(control), std::string::npos) << control;
    RunResult version = Exec("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.output.rfind("snack-sprint ", 0), 0u) << version.output;
}

// Asked to play in a window where there is no display, the game says so instead of running unseen;
// a run with a length still runs headless (CI, scripts).
TEST(Cli, WithoutADisplayAWindowRunIsRefused) {
    std::string dir = test::MakeTempDir("cli");
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY " + kBinary + " --data-dir " + dir;
    RunResult r = Shell(noDisplay);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("no display; use --headless"), std::string::npos) << r.output;
    RunResult counted = Shell(noDisplay + " --frames 3");
    EXPECT_EQ(counted.code, 0) << counted.output;
}

// Losing the focus or being minimised pauses the engine: the game clock stands still while the run
// goes on, and comes back with the focus; Esc pauses and resumes too.
TEST(Cli, FocusLossAndEscPauseTheGameClock) {
    std::string dir = test::MakeTempDir("cli");
    struct Case {
        const char* name;
        const char* script;
        double time;  // game clock after 2 s of the run
    };
    const Case cases[] = {
        {"focus lost for good", R"([{"t": 1.0, "type": "focus-lost"}])", 1.0},
        {"focus back", R"([{"t": 0.5, "type": "focus-lost"}, {"t": 1.25, "type": "focus-gained"}])", 1.25},
        {"minimised and restored", R"([{"t": 0.5, "type": "minimized"}, {"t": 1.5, "type": "restored"}])", 1.0},
        {"Esc twice", R"([{"t": 0.5, "type": "key", "key": "Escape"}, {"t": 1.0, "type": "key", "key": "Escape"}])", 1.5},
        {"focus and minimised overlap", R"([{"t": 0.5, "type": "focus-lost"}, {"t": 0.75, "type": "minimized"},
                                            {"t": 1.0, "type": "focus-gained"}, {"t": 1.5, "type": "restored"}])", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = test::MakeTempDir("cli");
        test::WriteFile(dir, "input.json", c.script);
        RunResult r = Exec("--headless --seconds 2 --data-dir " + data + " --input " + dir + "/input.json --state-out " + dir +
                           "/s.json");
        ASSERT_EQ(r.code, 0) << r.output;
        auto state = nlohmann::json::parse(Read(dir + "/s.json"));
        EXPECT_EQ(state["frame"], 120) << "the run itself goes on";
        EXPECT_NEAR(state["time"].get<double>(), c.time, 0.02);
    }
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

TEST(Cli, SecondsStopTheRunAndTheLogLandsInTheDataFolder) {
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
