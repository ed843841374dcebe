// The executable as a user runs it: options, exit codes, state snapshots, the data folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "support/test_world.h"

namespace fs = std::filesystem;

using app_test::Exec;
using app_test::Read;
using app_test::RunResult;
using app_test::kGame;

// Exit code 2 is the answer to a command line that cannot be used, and the usage text goes with
// it. The list covers an unknown option, options with no value after them, a negative count and
// values that are no number. "nan" has its own entry because C's number parsing accepts it and it
// compares false with everything, so a plain "below zero" check would let it through.
TEST(Cli, BadArgumentsPrintUsageAndExit2) {
    for (const char* args : {"--bogus", "--frames", "--frames -3", "--seed x", "--window 10x", "--seconds nan", "--assets"}) {
        // No --headless is passed, so on a machine without a display a game that got as far as
        // opening its window would exit 1, as the next test shows. Code 2 therefore also proves
        // that the arguments are judged first.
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
    // rfind with position 0 can match only at the very start, so this is a "begins with" check.
    // The trailing space in the text asks for something after the name without fixing the version
    // itself.
    EXPECT_EQ(version.output.rfind("snack-sprint ", 0), 0u) << version.output;
}

// Asked to play in a window where there is no display, the game says so instead of running unseen;
// a run with a length still runs headless (CI, scripts).
TEST(Cli, WithoutADisplayAWindowRunIsRefused) {
    std::string dir = test::MakeTempDir("cli");
    // env -u drops both variables for this one command, so the test gives the same result on a
    // desktop and on a build machine. The command is built by hand and given to Run because Exec
    // takes just the game's arguments.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY " + kGame + " --data-dir " + dir;
    RunResult r = app_test::Run(noDisplay);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("no display; use --headless"), std::string::npos) << r.output;
    RunResult counted = app_test::Run(noDisplay + " --frames 3");
    EXPECT_EQ(counted.code, 0) << counted.output;
}

// Losing the focus or being minimised pauses the engine: the game clock stands still while the run
// goes on, and comes back with the focus. In the game, Esc shows the pause overlay and pauses, and
// Esc again resumes; the consent screen, where nothing runs yet, is not paused over.
TEST(Cli, FocusLossAndEscPauseTheGameClock) {
    std::string dir = test::MakeTempDir("cli");
    struct Case {
        const char* name;
        const char* script;
        bool consented;  // past the consent screen, in the game
        // Two seconds less the time spent paused. For "focus back" the pause lasts from 0.5 to
        // 1.25, so the clock ends at 2 - 0.75 = 1.25; for "Esc twice" it lasts from 0.5 to 1.0,
        // which leaves 1.5.
        double time;     // game clock after 2 s of the run
        bool held;       // still paused at the end (the sound held too)
        bool overlay;    // the pause overlay is up at the end
    };
    // In the overlap case the focus returns at 1.0 while the window is still minimised, so the
    // pause must last until 1.5 and the clock ends at 1.0. If either event alone could end the
    // pause, it would read 1.5.
    const Case cases[] = {
        {"focus lost for good", R"([{"t": 1.0, "type": "focus-lost"}])", false, 1.0, true, false},
        {"focus back", R"([{"t": 0.5, "type": "focus-lost"}, {"t": 1.25, "type": "focus-gained"}])", false, 1.25, false, false},
        {"minimised and restored", R"([{"t": 0.5, "type": "minimized"}, {"t": 1.5, "type": "restored"}])", false, 1.0, false,
         false},
        {"focus lost in the game", R"([{"t": 1.0, "type": "focus-lost"}])", true, 1.0, true, false},
        {"focus and minimised overlap", R"([{"t": 0.5, "type": "focus-lost"}, {"t": 0.75, "type": "minimized"},
                                            {"t": 1.0, "type": "focus-gained"}, {"t": 1.5, "type": "restored"}])",
         false, 1.0, false, false},
        {"Esc", R"([{"t": 0.5, "type": "key", "key": "Escape"}])", true, 0.5, true, true},
        {"Esc twice", R"([{"t": 0.5, "type": "key", "key": "Escape"}, {"t": 1.0, "type": "key", "key": "Escape"}])", true, 1.5,
         false, false},
        {"Esc on the consent screen", R"([{"t": 0.5, "type": "key", "key": "Escape"}])", false, 2.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new data folder for each case keeps one case's saved consent from reaching the next.
        // The input script can stay in the shared folder because it is overwritten before each
        // run.
        std::string data = test::MakeTempDir("cli");
        if (c.consented) test::WriteFile(data, "prefs.json", R"({"PrivacyPolicy": 1})");
        test::WriteFile(dir, "input.json", c.script);
        RunResult r = Exec("--headless --seconds 2 --data-dir " + data + " --input " + dir + "/input.json --state-out " + dir +
                           "/s.json");
        ASSERT_EQ(r.code, 0) << r.output;
        auto state = nlohmann::json::parse(Read(dir + "/s.json"));
        // Headless time advances 60 frames a second, so 2 s are 120 frames. The count includes
        // paused frames, unlike the game clock checked next.
        EXPECT_EQ(state["frame"], 120) << "the run itself goes on";
        // The tolerance is a little over one frame (1/60 s is about 0.017), because a scripted
        // event can take effect only on a frame boundary.
        EXPECT_NEAR(state["time"].get<double>(), c.time, 0.02);
        // With no overlay the snapshot holds JSON null, not an empty string. Both arms are made
        // json values so that the comparison is between the same kinds.
        EXPECT_EQ(state["panels"]["overlay"], c.overlay ? nlohmann::json("Pause") : nlohmann::json(nullptr));
        EXPECT_EQ(state["sound"]["paused"], c.held) << "the sound is held while the game is";
    }
}

// The sound and vibration switches (those of the pause overlay are the start screen's settings
// too) take effect at once, and a restart finds them as they were left.
TEST(Cli, SettingsSwitchesPersistAcrossARestart) {
    std::string dir = test::MakeTempDir("cli");
    // All three runs below share this folder, which is what makes the last one a restart. It
    // starts past the consent screen because Esc brings up the pause overlay only in the game.
    std::string data = test::MakeTempDir("cli");
    test::WriteFile(data, "prefs.json", R"({"PrivacyPolicy": 1})");
    // Takes the events already joined by commas and adds the brackets, so an empty string becomes
    // "[]", a valid script in which nothing happens.
    auto run = [&](const std::string& events) {
        test::WriteFile(dir, "input.json", "[" + events + "]");
        RunResult r = Exec("--headless --seconds 2 --data-dir " + data + " --input " + dir + "/input.json --state-out " + dir +
                           "/s.json");
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a lambda that returns one.
        EXPECT_EQ(r.code, 0) << r.output;
        return nlohmann::json::parse(Read(dir + "/s.json"));
    };
    // A press and release at the centre of a button the snapshot lists.
    auto click = [](const nlohmann::json& state, const std::string& path, double t) {
        for (auto& b : state["buttons"])
            if (b["path"] == path) {
                // The rect is x, y, width, height, so the centre is the corner plus half the size:
                // a rect of 100, 200, 60, 40 is pressed at 130, 220.
                std::string at = R"("x": )" + std::to_string(b["rect"][0].get<double>() + b["rect"][2].get<double>() / 2) +
                                 R"(, "y": )" + std::to_string(b["rect"][1].get<double>() + b["rect"][3].get<double>() / 2);
                // Gives two events, down and up 0.05 s apart (three frames), without brackets
                // around them so that the caller can join them with others.
                return R"({"t": )" + std::to_string(t) + R"(, "type": "down", )" + at + R"(}, {"t": )" +
                       std::to_string(t + 0.05) + R"(, "type": "up", )" + at + "}";
            }
        ADD_FAILURE() << "no button " << path << " in " << state["buttons"].dump();
        // ADD_FAILURE does not leave the function, so something must still be returned. A pointer
        // move keeps the script valid JSON and presses nothing.
        return std::string(R"({"t": 0, "type": "move", "x": 0, "y": 0})");
    };
    const std::string esc = R"({"t": 0.5, "type": "key", "key": "Escape"})";
    // This run pauses and stays paused, so its snapshot lists the overlay's buttons. The next run
    // reads its click positions from here instead of holding fixed coordinates.
    auto paused = run(esc);
    ASSERT_EQ(paused["panels"]["overlay"], "Pause");
    EXPECT_EQ(paused["prefs"]["SoundSetting"], 1);
    EXPECT_EQ(paused["prefs"]["VibrationSetting"], 1);
    // The volume is still full although the game is paused: holding the sound during a pause is
    // reported apart, in "paused", and must not be mistaken for the switch.
    EXPECT_EQ(paused["sound"]["master"], 1.0);

    // Both clicks must fall between the two Esc presses, while the overlay is up: 0.5 opens it,
    // 0.8 and 1.1 press the switches, 1.4 closes it. Event times follow the run and not the game
    // clock, which stands at 0.5 all this while; otherwise the later events would never come due.
    auto switched = run(esc + ", " + click(paused, "Pause/Overlay/Card/Switches/Sound/Switch", 0.8) + ", " +
                        click(paused, "Pause/Overlay/Card/Switches/Vibration/Switch", 1.1) +
                        R"(, {"t": 1.4, "type": "key", "key": "Escape"})");
    EXPECT_EQ(switched["panels"]["overlay"], nullptr) << "Esc resumed";
    EXPECT_EQ(switched["prefs"]["SoundSetting"], 0);
    EXPECT_EQ(switched["prefs"]["VibrationSetting"], 0);
    EXPECT_EQ(switched["sound"]["master"], 0.0) << "sound off at once";

    // No events at all, so the values below can come only from what the second run saved.
    auto restarted = run("");
    EXPECT_EQ(restarted["prefs"]["SoundSetting"], 0);
    EXPECT_EQ(restarted["prefs"]["VibrationSetting"], 0);
    EXPECT_EQ(restarted["sound"]["master"], 0.0) << "the game starts silent";
}

// Repeatable runs depend on this: the other tests that pass a seed expect the same track and coins
// each time. Anything that differs between runs, such as wall-clock times or folder paths, would
// break it if it were written into the state.
TEST(Cli, SameSeedInputAndDataGiveByteIdenticalState) {
    std::string dir = test::MakeTempDir("cli");
    test::WriteFile(dir, "input.json", R"([{"t": 0.1, "type": "down", "x": 270, "y": 480},
                                          {"t": 0.3, "type": "move", "x": 300, "y": 480},
                                          {"t": 0.5, "type": "up", "x": 300, "y": 480}])");
    std::string outs[2];
    for (int i = 0; i < 2; ++i) {
        // Each run gets an empty data folder of its own. With a shared one the second run would
        // start from the first one's saves, and the states could differ for that reason alone.
        std::string data = dir + "/data" + std::to_string(i);
        std::string out = dir + "/state" + std::to_string(i) + ".json";
        RunResult r = Exec("--headless --seed 5 --frames 120 --data-dir " + data + " --input " + dir + "/input.json --state-out " + out);
        ASSERT_EQ(r.code, 0) << r.output;
        outs[i] = Read(out);
    }
    // Compares the raw text, not parsed JSON, so the order of keys and the way numbers are printed
    // count too.
    EXPECT_EQ(outs[0], outs[1]);
    auto state = nlohmann::json::parse(outs[0]);
    EXPECT_EQ(state["frame"], 120);
    // 120 frames at 60 a second are 2 s. Nothing pauses this run, so the game clock has to agree
    // with the frame count.
    EXPECT_NEAR(state["time"].get<double>(), 2.0, 1e-3);
    EXPECT_TRUE(state["scenes"].is_array());
    EXPECT_FALSE(state["scenes"].empty());
    EXPECT_TRUE(state["prefs"].is_object());
}

// Saves during play are written in the background; the run's end waits for them: the file holds
// every coin she took, up to the last frame.
TEST(Cli, EveryChangeOfARunIsOnDiskWhenItEnds) {
    std::string dir = test::MakeTempDir("cli");
    const std::string data = dir + "/data";
    test::WriteFile(data, "prefs.json", R"({"PrivacyPolicy": 1})");
    // The press has no matching release, so the pointer stays down to the end of the run. The
    // press itself is the tap that starts the level.
    test::WriteFile(dir, "input.json", R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}])");
    RunResult r = Exec("--headless --seed 1 --seconds 12 --data-dir " + data + " --input " + dir + "/input.json --state-out " +
                       dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    auto state = nlohmann::json::parse(Read(dir + "/s.json"));
    // Guards the comparison below: if no coin had been taken, the file and the state could agree
    // without any save during play having been tested.
    EXPECT_GT(state["prefs"]["SoftCurrency"].get<int>(), 0) << "she took coins";
    // Both sides are parsed, so the layout of the file does not matter, only its keys and values.
    EXPECT_EQ(nlohmann::json::parse(Read(data + "/prefs.json")), state["prefs"]);
}

TEST(Cli, SecondsStopTheRunAndTheLogLandsInTheDataFolder) {
    std::string dir = test::MakeTempDir("cli");
    RunResult r = Exec("--headless --seconds 0.5 --data-dir " + dir + " --state-out " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    auto state = nlohmann::json::parse(Read(dir + "/s.json"));
    // Half a second at 60 frames a second.
    EXPECT_EQ(state["frame"], 30);
    EXPECT_TRUE(fs::exists(dir + "/game.log"));
}

TEST(Cli, CorruptPreferencesAreSetAsideAndTheGameStarts) {
    std::string dir = test::MakeTempDir("cli");
    // Not JSON from its first key on, so no value can be recovered from it. Damage that leaves
    // readable keys is covered by a later test.
    test::WriteFile(dir, "prefs.json", "{ not json");
    RunResult r = Exec("--headless --frames 2 --data-dir " + dir);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("error: "), std::string::npos);
    // The check inside the loop runs only for a file that is found, so the flag is needed to fail
    // the test when nothing was set aside.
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
    // The script is valid JSON, but its time is text. A fault inside the file still counts as a
    // usage error (exit 2), and the message has to name the option that brought the file in.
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
    // The first four are wrong in form: a level below 1 or not a number, and an empty entry
    // between two commas. The last is a well-formed list with a segment name the game does not
    // accept, and the message must quote that name.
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
    test::WriteFile(dir, "input.json", R"([{"t": 0.5, "type": "down", "x": 270, "y": 400}])");
    RunResult r = Exec("--headless --seed 3 --seconds 2 --level 5 --segments glass_a,Eats,brick_wall --data-dir " + dir +
                       " --input " + dir + "/input.json --state-out " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    auto state = nlohmann::json::parse(Read(dir + "/s.json"));
    // The saved "Level" is one less than the number of the level being played, so --level 5 is
    // stored as 4.
    EXPECT_EQ(state["prefs"]["Level"], 4);
    EXPECT_EQ(state["level"]["number"], 5);
    std::vector<std::string> laid;
    for (auto& s : state["level"]["segments"]) laid.push_back(s["name"]);
    // Three segments were asked for and five are laid: the start and finish pieces are added
    // around them. "Eats" comes out as the segment eats_a, so a request need not be a segment's
    // exact name.
    EXPECT_EQ(laid, (std::vector<std::string>{"start_ground", "glass_a", "eats_a", "brick_wall", "finish_connect"}));
    // Every stretch starts where the one before it ends.
    for (std::size_t i = 1; i < state["level"]["segments"].size(); ++i)
        EXPECT_NEAR(state["level"]["segments"][i]["from"].get<double>(),
                    state["level"]["segments"][i - 1]["to"].get<double>(), 1e-3);

    std::vector<std::string> events;
    for (auto& e : state["hub"]) {
        // One entry is pushed for each hub record, in order, so an index into events is also an
        // index into state["hub"]. The time check at the end relies on that.
        events.push_back(e["event"]);
        EXPECT_TRUE(e["args"].is_array());
        EXPECT_TRUE(e["frame"].is_number_integer());
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "OnGamePalitra");
    EXPECT_NE(std::find(events.begin(), events.end(), "OnGameLoad"), events.end());
    auto start = std::find(events.begin(), events.end(), "OnGameStart");
    ASSERT_NE(start, events.end());
    // The level starts with the press at 0.5 s, not when the game has loaded. The distance from
    // begin() turns the iterator into the index of the hub record.
    EXPECT_NEAR(state["hub"][start - events.begin()]["time"].get<double>(), 0.5, 0.02);
}

TEST(Cli, InputBeyondFloatRangeIsAUsageError) {
    std::string dir = test::MakeTempDir("cli");
    struct Case {
        // A JSON pointer to the bad value: /0/x is the x of the first event in the script.
        const char* where;
        const char* event;
    };
    // A float ends near 3.4e38 while a double goes far beyond, so these numbers parse well and
    // would be lost only when narrowed to float. -3.5e38 lies just past the limit, and the
    // negative values check that the lower end is guarded as well.
    for (const Case& c : {Case{"/0/x", R"({"t": 0.1, "type": "down", "x": 1e39, "y": 480})"},
                          Case{"/0/y", R"({"t": 0.1, "type": "down", "x": 270, "y": -1e39})"},
                          Case{"/0/x", R"({"t": 0.1, "type": "move", "x": -3.5e38, "y": 1})"}}) {
        test::WriteFile(dir, "input.json", std::string("[") + c.event + "]");
        RunResult r = Exec("--headless --frames 2 --data-dir " + dir + "/data --input " + dir + "/input.json");
        EXPECT_EQ(r.code, 2) << c.event << "\n" << r.output;
        EXPECT_NE(r.output.find(c.where), std::string::npos) << r.output;
    }
}

TEST(Cli, ARequestedOutputThatWasNotMadeIsExit1) {
    std::string dir = test::MakeTempDir("cli");
    // The option is well formed and the run itself goes through, so this is exit 1 and not the
    // usage error 2. The folders on the path are not created for the caller.
    RunResult r = Exec("--headless --frames 2 --data-dir " + dir + "/data --state-out " + dir + "/no/such/folder/s.json");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("--state-out: cannot write " + dir + "/no/such/folder/s.json"), std::string::npos) << r.output;

    // Headless runs have no frame to take: the state still comes out, the run says it failed.
    r = Exec("--headless --frames 2 --data-dir " + dir + "/data --screenshot " + dir + "/shot.png --state-out " + dir + "/s.json");
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("--screenshot"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir + "/shot.png"));
    EXPECT_TRUE(fs::exists(dir + "/s.json"));
}

TEST(Cli, AssetsOptionRunsTheGameOnAnotherContentFolder) {
    std::string dir = test::MakeTempDir("cli");
    RunResult r = Exec("--headless --frames 2 --data-dir " + dir + "/data --assets " + dir + "/missing");
    // A folder that is not there is a wrong argument and gives 2. Content that is found but cannot
    // be used gives 1, as at the end of this test.
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("assets folder not found: " + dir + "/missing"), std::string::npos) << r.output;

    const std::string copy = dir + "/assets";
    // Works on a full copy because the test breaks a file in it below, and the shipped content
    // must stay as it is.
    fs::copy(SNACK_ASSETS_DIR, copy, fs::copy_options::recursive);
    r = Exec("--headless --frames 5 --data-dir " + dir + "/data --assets " + copy + " --state-out " + dir + "/s.json");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(Read(dir + "/data/game.log").find("assets " + copy), std::string::npos) << "the run header names it";
    // The copy is what runs: break it, and the game says so.
    test::WriteFile(copy, "build.json", R"({"type": "BuildSettings", "scenes": 7})");
    r = Exec("--headless --frames 5 --data-dir " + dir + "/data --assets " + copy);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("build.json"), std::string::npos) << r.output;
}

// Damaged preferences never stop the game: the good keys are played with and the original is set
// aside once.
TEST(Cli, DamagedPreferencesKeepEveryGoodKeyAndAreSetAsideOnce) {
    // Has no braces, so each case can add its own damage after these keys. The three values are
    // the ones checked after each run.
    const std::string good = R"("PrivacyPolicy": 1, "Level": 7, "SoftCurrency": 55)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"number beyond a double", "{" + good + R"(, "GiftProgress": 1e400})"},
        {"400-digit integer", "{" + good + R"(, "RewardVideoCount": )" + std::string(400, '9') + "}"},
        {"null", "{" + good + R"(, "VibrationSetting": null})"},
        {"integer beyond 32 bits", "{" + good + R"(, "InterstitialVideoCount": 2147483648})"},
        {"cut off", "{" + good + R"(, "Location": "loc)"},
        {"junk at the end", "{" + good + "}\x01\x02\xff\xfe junk"},
    };
    // The numbers sit just outside what can be held: 1e400 is past the largest double (about
    // 1.8e308), and 2147483648 is one more than a 32-bit int takes. In "cut off" both the closing
    // quote and the brace are missing, so the keys before the break have to be read from text that
    // is not complete JSON.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string dir = test::MakeTempDir("cli");
        test::WriteFile(dir, "prefs.json", bytes);
        // The second run starts on what the first one left behind. It must find a readable file,
        // or it would report the damage and set a file aside again.
        for (int run = 0; run < 2; ++run) {
            RunResult r = Exec("--headless --frames 30 --data-dir " + dir + " --state-out " + dir + "/s.json");
            ASSERT_EQ(r.code, 0) << r.output;
            // Checks both directions at once: the first run must print an error and the second
            // must not.
            EXPECT_EQ(r.output.find("error: ") != std::string::npos, run == 0) << r.output;
            auto prefs = nlohmann::json::parse(Read(dir + "/s.json"))["prefs"];
            EXPECT_EQ(prefs["Level"], 7);
            EXPECT_EQ(prefs["SoftCurrency"], 55);
            EXPECT_EQ(prefs["PrivacyPolicy"], 1);
            int asides = 0;
            for (auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
                    ++asides;
                    EXPECT_EQ(Read(e.path().string()), bytes) << "the original is kept whole";
                }
            // Still one after the second run.
            EXPECT_EQ(asides, 1);
        }
    }
}

TEST(Cli, ASecondGameOnTheSameDataFolderExits1AndLeavesTheFirstAlone) {
    std::string dir = test::MakeTempDir("cli");
    const std::string data = dir + "/data";
    test::WriteFile(data, "prefs.json", R"({"PrivacyPolicy": 1, "Level": 4})");
    // The run is long enough never to end by itself during the test. Start gives back the process
    // id, which the test needs to signal the game and wait for it.
    pid_t first = app_test::Start({"--headless", "--seconds", "100000", "--data-dir", data, "--state-out", dir + "/first.json"},
                                  dir + "/first.out");
    ASSERT_GT(first, 0);
    struct StopOnFailure {  // a failed assertion must not leave the first game running
        pid_t pid;
        ~StopOnFailure() {
            // The test for a positive id matters: kill with 0 would signal the test's own process
            // group. waitpid then collects the killed process so that it does not stay behind as a
            // zombie.
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    } guard{first};
    // Running once its run header is in the log (the lock comes first) and the game has saved.
    for (int i = 0; i < 400 && Read(data + "/prefs.json").find("LevelUpgradeHumans") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The wait above gives up quietly after 400 rounds of 25 ms, ten seconds in all. A game that
    // never came up is caught here, before the second one is started.
    ASSERT_NE(Read(data + "/game.log").find("snack-sprint started"), std::string::npos);
    const std::string logBefore = Read(data + "/game.log");

    RunResult second = Exec("--headless --frames 5 --data-dir " + data);
    EXPECT_EQ(second.code, 1) << second.output;
    EXPECT_NE(second.output.find("is in use by another running game"), std::string::npos) << second.output;
    // The message must give the full, normalised path, whatever form the folder had on the command
    // line.
    EXPECT_NE(second.output.find(fs::absolute(data).lexically_normal().string()), std::string::npos) << second.output;

    EXPECT_FALSE(fs::exists(data + "/game.log.1")) << "the second game did not rotate the first one's log";
    // The first game is still running and may have added lines, so only the part that was there
    // before is compared.
    EXPECT_EQ(Read(data + "/game.log").substr(0, logBefore.size()), logBefore);

    // SIGTERM asks the game to stop, and it must treat that as a normal end: the state is written,
    // the saves are finished and the exit code is 0.
    ASSERT_EQ(kill(first, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    // The process has been collected and the system may give its id to another one, so the guard
    // must no longer signal it.
    guard.pid = 0;
    // WEXITSTATUS means something only for a process that exited by itself, so a death by signal
    // is ruled out first.
    ASSERT_TRUE(WIFEXITED(status)) << Read(dir + "/first.out");
    EXPECT_EQ(WEXITSTATUS(status), 0) << Read(dir + "/first.out");
    auto state = nlohmann::json::parse(Read(dir + "/first.json"));
    EXPECT_EQ(state["prefs"], nlohmann::json::parse(Read(data + "/prefs.json"))) << "the first game's saves are on disk";
    EXPECT_EQ(state["prefs"]["Level"], 4);
    for (auto& e : fs::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();

    // Free again once the first game has ended.
    RunResult third = Exec("--headless --frames 5 --data-dir " + data);
    EXPECT_EQ(third.code, 0) << third.output;
}

// A read-only data folder: the game plays on what it holds and says once that nothing is saved.
TEST(Cli, ReadOnlyDataFolderRunsAndWarnsOnce) {
    std::string dir = test::MakeTempDir("cli");
    const std::string data = dir + "/data";
    test::WriteFile(data, "prefs.json", R"({"PrivacyPolicy": 1, "Level": 4, "SoftCurrency": 9})");
    const std::string prefsBefore = Read(data + "/prefs.json");
    // The execute bits stay because a directory needs them for the files inside to be opened.
    // Without write permission nothing can be created, renamed or removed there.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir, fs::perms::all, fs::perm_options::add);  // another account may write the state
    // Permission bits do not stop root: run as an unprivileged account then.
    std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    RunResult r = app_test::Run(as + app_test::kGame + " --headless --frames 60 --data-dir " + data +
                                " --state-out " + dir + "/s.json");
    // Write permission comes back before the first ASSERT, which could leave the test early and
    // with it a folder whose contents cannot be deleted.
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
    ASSERT_EQ(r.code, 0) << r.output;
    size_t warning = r.output.find("read-only");
    ASSERT_NE(warning, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("progress will not be saved"), std::string::npos) << r.output;
    // Searches on from one character past the first hit, so any second mention is found.
    EXPECT_EQ(r.output.find("read-only", warning + 1), std::string::npos) << "said once\n" << r.output;
    EXPECT_EQ(r.output.find("error: "), std::string::npos) << r.output;
    auto state = nlohmann::json::parse(Read(dir + "/s.json"));
    EXPECT_EQ(state["prefs"]["Level"], 4);
    EXPECT_EQ(state["prefs"]["SoftCurrency"], 9);
    EXPECT_EQ(Read(data + "/prefs.json"), prefsBefore);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    // The file must be alone in the folder: no log, lock or temporary file may have been made
    // beside it.
    EXPECT_EQ(names, std::vector<std::string>{"prefs.json"});
}
