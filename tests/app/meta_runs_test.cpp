// The meta-game played by the real program, headless, from a fresh data folder: a level won with the
// finger pays the coins, the start screen's room button opens the meta scene, the on-screen joystick
// walks her to the tutorial plot, the build spends its price and is written to the location's record,
// standing in the door leaves, and the next start of the program still has the building. Controls
// are pressed where a snapshot lists them, as a person would.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <nlohmann/json.hpp>
#include <string>

#include "run_program.h"
#include "support/test_world.h"

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using app_test::At;

// A short regular level (food only); level 7 is neither a boss nor a gift level, so its win screen
// offers plain continue.
constexpr const char* kMetaTrack = "eats_a,eats_a";

struct MetaGame {
    std::string dir = test::MakeTempDir("meta");
    MetaGame() { test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})"); }

    // One run of `seconds` with the pointer events `events` (a JSON array's inside); its snapshot.
    Json Run(double seconds, const std::string& events, const std::string& extra = "") {
        test::WriteFile(dir, "input.json", "[" + events + "]");
        const auto r = app_test::Exec("--headless --seed 1 --seconds " + std::to_string(seconds) + " --segments " + kMetaTrack +
                                      " " + extra + " --data-dir " + dir + " --input " + dir +
                                      "/input.json --state-out " + dir + "/s.json");
        EXPECT_EQ(r.code, 0) << r.output;
        log = r.output;
        return r.code == 0 ? Json::parse(app_test::Read(dir + "/s.json")) : Json();
    }
    Json Record(const std::string& location) const {
        return Json::parse(app_test::Read(dir + "/" + location + ".dat"), nullptr, false);
    }
    std::string log;
};

std::string Point(double x, double y) { return "\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y); }
std::string Event(double t, const char* type, const std::string& at) {
    return R"(, {"t": )" + std::to_string(t) + R"(, "type": ")" + type + R"(", )" + at + "}";
}
std::string Tap(double t, const std::string& at) { return Event(t, "down", at) + Event(t + 0.05, "up", at); }
// The joystick: a finger down in the lower half, pushed `dx`, `dy` pixels and held for `seconds`.
std::string Drag(double t, double dx, double dy, double seconds) {
    return Event(t, "down", Point(270, 300)) + Event(t + 0.05, "move", Point(270 + dx, 300 + dy)) +
           Event(t + seconds, "up", Point(270 + dx, 300 + dy));
}
const Json& World(const Json& state) { return state["meta"]["world"]; }

TEST(MetaRuns, AWinPaysForTheFirstBuildingWhichIsBuiltByWalkingAndSurvivesARestart) {
    MetaGame game;
    // Level 7 won with the finger held, then continue on the win screen.
    std::string script = R"({"t": 0.5, "type": "down", "x": 270, "y": 400}, {"t": 21.5, "type": "up", "x": 270, "y": 400})";
    const Json won = game.Run(22, script, "--level 7");
    ASSERT_EQ(won["panels"]["current"], "WinPanel");
    const int earned = won["prefs"]["SoftCurrency"].get<int>();
    EXPECT_GT(earned, 0) << "the win pays";
    EXPECT_FALSE(fs::exists(game.dir + "/room.dat")) << "no location is unlocked before the meta-game is seen";

    // Every later run replays the same script from the same fresh folder, so it lands where the
    // one before it ended and can press what that one's snapshot showed.
    auto Fresh = [&] {
        fs::remove_all(game.dir);
        fs::create_directories(game.dir);
        test::WriteFile(game.dir, "prefs.json", R"({"PrivacyPolicy": 1})");
    };
    Fresh();
    script += Tap(22.5, At(won, "Canvas/WinPanel/ContinueButton"));
    const Json start = game.Run(24, script, "--level 7");
    ASSERT_EQ(start["panels"]["current"], "StartPanel");
    EXPECT_TRUE(start["meta"]["badge"].get<bool>()) << "the tutorial building is within reach";

    Fresh();
    script += Tap(24.5, At(start, "Canvas/StartPanel/RoomButton"));
    const Json entered = game.Run(27, script, "--level 7");
    ASSERT_EQ(entered["panels"]["current"], "Location");
    ASSERT_TRUE(World(entered).is_object()) << entered["meta"].dump();
    EXPECT_EQ(World(entered)["buildings"]["Sofa"], "Active");
    EXPECT_EQ(World(entered)["buildings"]["Floor"], "Ready") << "a location's first building stands from the start";
    EXPECT_EQ(entered["prefs"]["BuildTutorial"], 1);
    ASSERT_TRUE(fs::exists(game.dir + "/room.dat")) << "showing the location unlocks it";

    // Straight up the screen is straight ahead in the room: the sofa's plot, 7.2 units away.
    Fresh();
    script += Drag(27, 0, 120, 1.5);
    const Json atPlot = game.Run(29, script, "--level 7");
    EXPECT_EQ(atPlot["prefs"]["BuildTutorial"], 2) << "walking teaches the walk";
    EXPECT_EQ(World(atPlot)["plots"], 1);
    EXPECT_NEAR(World(atPlot)["heroine"][2].get<double>(), 3.6, 0.8);

    // Build, wait out the build, then up and to the right into the door and stand there.
    Fresh();
    script += Tap(29.5, At(atPlot, "World/RoomWorld/BuildCanvas/BuildButton/Button"));
    const Json built = game.Run(31, script, "--level 7");
    EXPECT_EQ(built["prefs"]["SoftCurrency"], earned - 60) << "the sofa's price, paid from the win";
    EXPECT_EQ(built["prefs"]["BuildTutorial"], 3);
    EXPECT_EQ(World(built)["buildings"]["Sofa"], "Open");
    const Json record = game.Record("room");
    ASSERT_FALSE(record.is_discarded());
    EXPECT_EQ(record["Id"], "room");
    ASSERT_EQ(record["Data"].size(), 2u) << record.dump();
    EXPECT_EQ(record["Data"][1]["Level"], 0);
    EXPECT_EQ(record["Data"][1]["EntityId"], 1) << "the sofa";

    Fresh();
    script += Drag(31.5, 87, 49, 1.05);
    const Json left = game.Run(35.5, script, "--level 7");
    EXPECT_EQ(left["panels"]["current"], "StartPanel") << "standing in the door leaves";
    EXPECT_FALSE(left["meta"].contains("world")) << "the meta scene is unloaded";
    EXPECT_EQ(left["prefs"]["BuildTutorial"], 4);
    EXPECT_EQ(left["meta"]["built"], Json::array({"Floor", "Sofa"}));

    // The next start: the record is read back and, inside, the sofa stands finished.
    const std::string room = At(left, "Canvas/StartPanel/RoomButton");
    const Json again = game.Run(3, Tap(0.5, room).substr(2));
    EXPECT_EQ(again["prefs"]["SoftCurrency"], earned - 60);
    EXPECT_EQ(again["meta"]["built"], Json::array({"Floor", "Sofa"}));
    ASSERT_TRUE(World(again).is_object()) << again["meta"].dump();
    EXPECT_EQ(World(again)["buildings"]["Sofa"], "Ready");
    EXPECT_EQ(World(again)["buildings"]["FloorLamp"], "Active");
}

// The room one building short of complete, with coins granted: building the armchair completes it,
// its next-location button opens the garden (now current, its record written), and the garden's
// gate leaves the meta-game.
TEST(MetaRuns, CompletingTheRoomOpensTheGardenWhoseGateLeaves) {
    MetaGame game;
    test::WriteFile(game.dir, "prefs.json", R"({"PrivacyPolicy": 1, "Level": 9, "SoftCurrency": 1000, "BuildTutorial": 4})");
    Json entries = Json::array();
    for (auto [level, id] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {2, 2}})
        entries.push_back({{"Level", level}, {"EntityId", id}, {"Cost", 0}});
    test::WriteFile(game.dir, "room.dat", Json{{"Id", "room"}, {"Data", entries}, {"cost", 0}}.dump());
    const Json start = game.Run(0.4, "");
    // A run changes the folder, so each longer script replays from a copy of the start.
    const std::string begin = game.dir + "-begin";
    fs::remove_all(begin);
    fs::copy(game.dir, begin);
    auto Replay = [&](double seconds, const std::string& script) {
        fs::remove_all(game.dir);
        fs::copy(begin, game.dir);
        return game.Run(seconds, script.substr(2));
    };

    // Down and to the right from the door side: the armchair's plot.
    std::string script = Tap(0.5, At(start, "Canvas/StartPanel/RoomButton")) + Drag(1.5, 93, -36, 0.6);
    const Json atPlot = Replay(2.6, script);
    ASSERT_EQ(World(atPlot)["plots"], 1) << World(atPlot).dump();
    script += Tap(2.5, At(atPlot, "World/RoomWorld/BuildCanvas/BuildButton/Button"));
    const Json complete = Replay(5, script);
    EXPECT_EQ(complete["prefs"]["SoftCurrency"], 1000 - 320);
    EXPECT_EQ(complete["prefs"]["LocationBuildComplete"], 1);
    EXPECT_TRUE(complete["meta"]["complete"].get<bool>());
    EXPECT_EQ(complete["meta"]["location"], "room");

    script += Tap(5, At(complete, "Canvas/Location/NextLocationButton"));
    const Json garden = Replay(9, script);
    EXPECT_EQ(garden["prefs"]["Location"], "garden");
    EXPECT_EQ(garden["meta"]["location"], "garden");
    ASSERT_TRUE(World(garden).is_object());
    EXPECT_EQ(World(garden)["location"], "garden");
    EXPECT_EQ(World(garden)["buildings"]["Lawn"], "Ready");
    EXPECT_EQ(World(garden)["buildings"]["Bench"], "Active");
    EXPECT_EQ(game.Record("garden")["Data"].size(), 1u) << "shown, so unlocked";
    EXPECT_EQ(game.Record("room")["Data"].size(), 10u) << "the room keeps all it has";

    // Up and a little left across the lawn to the gate at the back, and stand there.
    script += Drag(7, -37, 93, 2.6);
    const Json left = Replay(12.5, script);
    EXPECT_EQ(left["panels"]["current"], "StartPanel");
    EXPECT_FALSE(left["meta"].contains("world"));
    EXPECT_EQ(left["meta"]["location"], "garden") << "the garden stays current";
    fs::remove_all(begin);
}

// A room record cut short or overwritten: set aside with an error line, the room starts afresh, and
// the garden's record is neither read over nor lost.
TEST(MetaRuns, ADamagedRoomRecordIsSetAsideAndTheGardensIsKept) {
    const std::string garden = R"({"Id": "garden", "Data": [{"Level": 0, "EntityId": 0, "Cost": 0}, {"Level": 0, "EntityId": 2, "Cost": 0}], "cost": 0})";
    for (const char* bad : {R"({"Id": "room", "Data": [{"Level": 0, "Enti)", "\x7f\x01 not a record"}) {
        MetaGame game;
        test::WriteFile(game.dir, "prefs.json", R"({"PrivacyPolicy": 1, "Level": 6})");
        test::WriteFile(game.dir, "room.dat", bad);
        test::WriteFile(game.dir, "garden.dat", garden);
        const Json start = game.Run(1, "");
        std::string log = game.log;
        const Json inside = game.Run(3, Tap(0.5, At(start, "Canvas/StartPanel/RoomButton")).substr(2));
        log += game.log;
        EXPECT_NE(log.find("room.dat cannot be read"), std::string::npos) << bad << log;
        EXPECT_EQ(log.find("garden.dat cannot be read"), std::string::npos) << log;
        bool setAside = false;
        for (const auto& f : fs::directory_iterator(game.dir))
            setAside = setAside || f.path().filename().string().rfind("room.dat.corrupt-", 0) == 0;
        EXPECT_TRUE(setAside) << bad;
        ASSERT_TRUE(World(inside).is_object()) << bad;
        EXPECT_EQ(World(inside)["buildings"]["Floor"], "Ready") << bad;
        EXPECT_EQ(World(inside)["buildings"]["Sofa"], "Active") << bad;
        EXPECT_EQ(app_test::Read(game.dir + "/garden.dat"), garden) << bad;
        const Json room = game.Record("room");
        ASSERT_FALSE(room.is_discarded()) << "the fresh record replaces it";
        EXPECT_EQ(room["Data"].size(), 1u);
    }
}

}  // namespace
