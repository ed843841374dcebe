// The remote switches: a delivered document written into the nine persisted switches with their
// log lines, the same values again changing nothing, and a changed boss period reaching the next
// level's finish.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/platform/background_writer.h"
#include "engine/platform/data_folder.h"
#include "engine/services/services_system.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/saves/saves.h"
#include "game/services/advertising_adapter.h"
#include "game/services/remote_config.h"
#include "support/game_services.h"
#include "support/game_test_world.h"
#include "tests/game/services/services_fixture.h"

namespace game::services_test {
namespace {

// Checks how a configuration document becomes the game's persisted switches. The JSON goes into a
// temporary file whose path the source is given, starting the statistics service fetches it, and a
// few frames later the tests compare the log lines, the stored text and what the typed getters
// make of it. The first tests do this in a small world that holds the configuration component; the
// later ones boot the real game, where it matters whether the document arrives before or after the
// level has read a switch.
std::string Document(const std::string& json) {
    const std::string dir = test::MakeTempDir("remote");
    test::WriteFile(dir, "remote.json", json);
    return dir + "/remote.json";
}

// The preferences file as the next launch reads it, once the background writer has written what
// it was handed.
std::string SavedPrefs() {
    // The file is written in the background, so reading it without waiting for this path could
    // return the contents from before the last change.
    const std::string path = engine::DataFolder::File("prefs.json");
    EXPECT_TRUE(engine::BackgroundWriter::Instance().Wait(path));
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The remote switches of a world whose configuration comes from `json`, delivered.
class Delivered {
public:
    // The listener is added before the component exists and before the fetch, so no update line
    // can be missed. It keeps only lines that start with the prefix, in the order they were
    // logged.
    explicit Delivered(const std::string& json) : source({.remoteConfig = Document(json)}) {
        token = engine::Log::AddListener([this](engine::LogLevel, std::string_view t) {
            if (t.rfind("Remote Configs Updated: ", 0) == 0) updates.emplace_back(t);
        });
        world->CreateEntity("RemoteConfig")->AddComponent<RemoteConfig>();
        // One frame with the component in place comes before the fetch, and three more after it
        // give the document time to arrive.
        world.Frames(1);
        engine::Services::GameStats()->Initialize();  // fetches
        world.Frames(3);
    }
    // The listener holds this object, so it has to go before the list it appends to is destroyed.
    ~Delivered() { engine::Log::RemoveListener(token); }

    // Declared before the world, so the source is set up first and is still there while the world
    // is torn down.
    test::QuickAds source;
    test::GameTestWorld world;
    std::vector<std::string> updates;
    int token = 0;
};

TEST(RemoteConfigSwitchesTest, EveryKeyIsWrittenIntoItsSwitchAndLoggedInTableOrder) {
    // The unknown key "other" gets no line, because the comparison below is against the whole
    // list.
    Delivered d(R"({"ad_placement": "after_win", "bosswin_free": "boss_win_ads", "internet": "block_game",
                   "show_int_lvl": "int_after_lvl_1", "boss_period": "period_4", "gift_period": "gift_period_3",
                   "rate_us_lvl": 5, "gift_view": "gift_old", "butt_motion": "butt_new", "other": "kept aside"})");
    EXPECT_EQ(d.updates, (std::vector<std::string>{
                             "Remote Configs Updated: ad_placement = after_win",
                             "Remote Configs Updated: bosswin_free = boss_win_ads",
                             "Remote Configs Updated: internet = block_game",
                             "Remote Configs Updated: show_int_lvl = int_after_lvl_1",
                             "Remote Configs Updated: boss_period = period_4",
                             "Remote Configs Updated: gift_period = gift_period_3",
                             "Remote Configs Updated: rate_us_lvl = 5",
                             "Remote Configs Updated: gift_view = gift_old",
                             "Remote Configs Updated: butt_motion = butt_new",
                         }));
    EXPECT_FALSE(Saves::IsInterstitialAdsPlacementBeforeWin());
    EXPECT_FALSE(Saves::IsInterstitialAdsPlacementBossFreeWin());
    EXPECT_FALSE(Saves::IsInternetAvailable());
    EXPECT_EQ(Saves::GetNumberInterstitialLevel(), 1);
    // The getters turn the stored text into numbers: "period_4" gives 4 and 4, and "gift_period_3"
    // gives 3, 3, 34, 34.
    EXPECT_EQ(Saves::GetPeriodShowBoss(), (engine::Vec2{4, 4}));
    EXPECT_EQ(Saves::GetPeriodGift(), (engine::Vec4{3, 3, 34, 34}));
    // The document holds the number 5, yet the switch stores it as the text "5".
    EXPECT_EQ(Saves::ValueRateUs().Value(), "5");
    EXPECT_FALSE(Saves::IsWinPanelFirstValue());
    EXPECT_FALSE(Saves::IsGrowAssFirstValue());
    // On disk for the next launch.
    EXPECT_NE(SavedPrefs().find("period_4"), std::string::npos);
}

TEST(RemoteConfigSwitchesTest, AKeyTheDocumentLacksGetsItsDefaultAndTextIsStoredAsReceived) {
    Delivered d(R"({"rate_us_lvl": "abc", "boss_period": "period_9"})");
    // Two keys were sent but nine lines are logged: a missing key is written with its default, not
    // passed over.
    ASSERT_EQ(d.updates.size(), 9u);
    EXPECT_EQ(d.updates[0], "Remote Configs Updated: ad_placement = int_before_win");
    EXPECT_EQ(d.updates[8], "Remote Configs Updated: butt_motion = butt_old");
    EXPECT_EQ(Saves::ValueRateUs().Value(), "abc");
    EXPECT_EQ(GameSettingsManager::ParseRateUs(Saves::ValueRateUs().Value()), 3) << "not a number: level 3";
    // The unknown text stays stored as received. The fallback to period 3 happens on reading, as
    // the next check shows.
    EXPECT_EQ(Saves::PeriodShowBoss().Value(), "period_9");
    EXPECT_EQ(Saves::GetPeriodShowBoss(), (engine::Vec2{3, 3})) << "an unknown period counts as period_3";
}

TEST(RemoteConfigSwitchesTest, TheSameValuesAgainWriteNothingAndRaiseNoChangeButAreLogged) {
    Delivered d(R"({"boss_period": "period_2", "gift_view": "gift_old"})");
    // Taken after the first delivery has reached the disk, so any later difference in the file
    // comes from the second one.
    const std::string prefs = SavedPrefs();
    int changes = 0;
    engine::Subscriptions watch;
    // Each switch in the table is watched, and only from here on, so the changes made by the first
    // delivery are not counted.
    for (const RemoteConfig::Switch& s : RemoteConfig::Switches())
        watch.Add(s.target().OnChanged, [&](const std::string&) { ++changes; });
    // Calling the handler directly goes round the source, which would hold back a document it
    // already has. Nine more lines make 18, while the fetch further down adds none.
    RemoteConfig::Instance()->OnRemoteConfigsUpdated();  // the same document delivered again
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(SavedPrefs(), prefs);
    EXPECT_EQ(d.updates.size(), 18u) << "all nine lines each time";
    // The source itself raises nothing for a document it already has.
    engine::Services::RemoteConfig()->Fetch();
    d.world.Frames(3);
    EXPECT_EQ(d.updates.size(), 18u);
}

TEST(RemoteConfigSwitchesTest, ABadDocumentKeepsTheSwitches) {
    // The text breaks off after a comma, so it does not parse. Even the complete boss_period pair
    // before the break is not applied, and no defaults are logged.
    Delivered d(R"({"boss_period": "period_4", )");
    EXPECT_TRUE(d.updates.empty());
    EXPECT_EQ(Saves::PeriodShowBoss().Value(), "period_3");
}

// In the game: the level scene's statistics SDK fetches the document when it starts.
class RemoteGameTest : public GameWithServices {
protected:
    explicit RemoteGameTest(const std::string& json) : GameWithServices({.remoteConfig = Document(json)}) {}
    // Builds a new dump on each call, so a value taken before a restart does not follow the level.
    engine::Json Level() { return engine::StateDump::Build()["level"]; }
    void Restart() {
        // The wait that follows needs both the start panel and a further "Start" line, so the
        // panel of the old level cannot satisfy it.
        GameEvents::OnRestartGame.Raise();
        ASSERT_TRUE(WaitForStart());
    }
};

class BossPeriodTest : public RemoteGameTest {
protected:
    BossPeriodTest() : RemoteGameTest(R"({"boss_period": "period_2", "show_int_lvl": "int_after_lvl_1"})") {}
};

TEST_F(BossPeriodTest, ANewBossPeriodDecidesTheNextLevelsFinishAndANewFirstInterstitialLevelTheNextLoad) {
    // The level number is one more than the completed count, so 1 here means level 2.
    Saves::LevelComplete().SetValue(1);  // level 2: a regular finish with the default period 3
    Saves::RateUs().SetValue(1);
    ASSERT_TRUE(Boot());
    world.Frames(5);
    // The switch is already period_2, but this level was begun with the earlier value, so the test
    // restarts before it looks at the finish.
    EXPECT_EQ(Saves::PeriodShowBoss().Value(), "period_2") << "delivered while the level was being placed";
    EXPECT_EQ(AdvertisingAdapter::AdsWatchLevel(), 3) << "copied when the level scene was made";
    Restart();
    const engine::Json level = Level();
    // The restart plays level 2 again, so the different finish comes from the period and not from
    // a different level.
    EXPECT_EQ(level["number"], 2);
    EXPECT_EQ(level["bossPeriod"], (engine::Json{2, 2}));
    EXPECT_EQ(level["finish"], "fight") << "level 2 is the first fight level of period 2";
    EXPECT_EQ(AdvertisingAdapter::AdsWatchLevel(), 1);
}

class DefaultPeriodTest : public RemoteGameTest {
protected:
    // The document leaves boss_period out, so the default period is written. This is the
    // counterpart to the period 2 test, with the same saved progress.
    DefaultPeriodTest() : RemoteGameTest(R"({"gift_view": "gift_butt"})") {}
};

TEST_F(DefaultPeriodTest, WithTheDefaultPeriodTheSameLevelEndsInARegularFinish) {
    Saves::LevelComplete().SetValue(1);
    Saves::RateUs().SetValue(1);
    ASSERT_TRUE(Boot());
    Restart();
    EXPECT_EQ(Level()["bossPeriod"], (engine::Json{3, 3}));
    EXPECT_EQ(Level()["finish"], "regular");
}

}  // namespace
}  // namespace game::services_test
