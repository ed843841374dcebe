// The game's spine end to end on the real content: consent, game scene, level placement, start
// panel, first tap, restart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/preferences.h"
#include "engine/ui/button.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/level_manager.h"
#include "game/core/saves/saves.h"
#include "game/ui/start_game_logic.h"
#include "game/ui/ui.h"
#include "support/game_test_world.h"

namespace game {
namespace {

// Runs the game in a headless world and sorts its log into errors and other lines. The line
// "Start" is the sign that a level has been announced. Tests that wait for a second one clear the
// lines first, or the old entry would satisfy the wait at once.
class GameFlowTest : public ::testing::Test {
protected:
    GameFlowTest() = default;
    // Lets a derived fixture choose another asset directory. The world is a member, so the choice
    // has to be made before the fixture's body runs.
    explicit GameFlowTest(const std::string& assets) : world(test::TestWorldOptions{assets}) {}
    void SetUp() override {
        logToken = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            (level == engine::LogLevel::Error ? errors : lines).emplace_back(text);
        });
    }
    void TearDown() override {
        // The listener writes into lines and errors, which are destroyed before the world because
        // they are declared after it. Left in place, it would write into dead vectors if the world
        // logged while shutting down.
        engine::Log::RemoveListener(logToken);
        engine::Input::Reset();
    }

    // A failed load is recorded as a fatal failure but returns only from Boot; the calling test
    // carries on.
    void Boot() { ASSERT_TRUE(world->LoadScene(0)); }
    // Gives -1 while no UI exists, which allows polling from the very first frame.
    int Current() const { return UI::Instance() ? UI::Instance()->CurrentPanelId() : -1; }
    // Compares whole lines, not parts of them: "Start" doesn't match a longer line that contains
    // it.
    bool Logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    long Count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }

    // The authored pool, so the flow holds whatever levels the designers put in it.
    static std::string PoolAsset(int n) {
        // n is the number of levels already won, with 0 for the first one played. PoolSlot turns
        // it into an index, taking the pool's size and the loop entry into account, and at()
        // throws if that index falls outside the pool.
        auto pool = engine::Assets::Load<LevelSettings>("settings/level_settings.json");
        return pool->levels.at(std::size_t(LevelManager::PoolSlot(n, int(pool->levels.size()), SceneLoop())));
    }
    // The game scene's LevelManager "_numberlevelLoop": the entry the pool repeats from.
    static int SceneLoop() {
        for (const engine::Json& e : (*engine::Assets::LoadJson("scenes/game.json"))["entities"])
            for (const engine::Json& c : e.value("components", engine::Json::array()))
                if (c.value("type", "") == "LevelManager") return c.at("_numberlevelLoop").get<int>();
        // Fatal assertions need a void function, so a missing component is recorded as a failure
        // and 0 is returned.
        ADD_FAILURE() << "the game scene has no LevelManager";
        return 0;
    }
    // The name of the template's root entity is what LevelManager::Namelevel is compared with.
    static std::string PoolName(int n) { return engine::Assets::LoadTemplate(PoolAsset(n))->RootName(); }

    // Clicks the centre of a listed button, as a script driving the game would.
    void Click(const std::string& path) { world.Click(path); }
    bool WaitForStart() {
        // Both signs are needed: in the rate request test "Start" is logged while a different
        // panel is current. The limit of 600 turns a start that never comes into a false result.
        return world->StepUntil([&] { return Current() == int(PanelId::StartPanel) && Logged("Start"); }, 600);
    }

    test::GameTestWorld world;
    std::vector<std::string> lines, errors;
    int logToken = 0;
};

TEST_F(GameFlowTest, FirstLaunchWaitsForConsentThenReachesTheStartPanel) {
    Boot();
    // Without a click the game must still be in the startup scene after 30 frames, with no game
    // scene loaded behind the window.
    world.Frames(30);
    ASSERT_NE(world->Find("Canvas/Privacy/Window"), nullptr) << "the consent window shows";
    EXPECT_EQ(world->GetActiveScene()->Name(), "startup");

    Click("Canvas/Privacy/Window/AcceptButton");
    ASSERT_TRUE(WaitForStart()) << "panel " << Current();
    EXPECT_EQ(world->GetActiveScene()->Name(), "game");
    ASSERT_NE(LevelManager::Instance(), nullptr);
    ASSERT_NE(LevelManager::Instance()->Level(), nullptr);
    EXPECT_EQ(LevelManager::Namelevel, PoolName(0));
    // Exactly one announcement: a level that was placed or announced twice would show up here.
    EXPECT_EQ(Count("Start"), 1);
    // The message is built only when the check fails, so front() isn't called on an empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();

    auto& prefs = engine::Preferences::Instance();
    // Absent keys matter as much as present ones. The first launch writes the defaults listed
    // below, yet "Level" and the tap count must stay unwritten until this point.
    EXPECT_FALSE(prefs.HasKey("Level"));
    for (const char* key : {"ValueGrowAss", "ValueWinPanel", "ValueRateUs", "Location", "GiftLastId", "GiftSkinId",
                            "InterstitialAdsPlacementBeforeWin", "InterstitialAdsPlacementBossFreeWin",
                            "InternetGameCheck", "PeriodShowBoss", "PeriodGift", "InterstitialAdsPlacementLevel"})
        EXPECT_TRUE(prefs.HasKey(key)) << key;
    for (const char* key : {"LevelUpgradeHumans", "LevelUpgradeIncome", "LevelUpgradeWells", "VibrationSetting"})
        EXPECT_EQ(prefs.GetInt(key), 1) << key;
    EXPECT_EQ(prefs.GetInt("PrivacyPolicy"), 1);
    EXPECT_FALSE(prefs.HasKey("LevelCountTapToPlay"));

    Click("Canvas/StartPanel/TapToPlay");
    EXPECT_EQ(Saves::LevelCountTapToPlay().Value(), 1);
    EXPECT_EQ(Current(), int(PanelId::GamePlayPanel));
    engine::Json state = engine::StateDump::Build();
    EXPECT_EQ(state["panels"]["current"], "GamePlayPanel");
    // The stack lists the oldest panel first and the current one last.
    EXPECT_EQ(state["panels"]["stack"], (engine::Json{"Loading", "StartPanel", "GamePlayPanel"}));
}

TEST_F(GameFlowTest, OnlyTheFirstTapOfALevelStartsTheRun) {
    // Consent has to be saved before Boot; otherwise the startup scene stops at the consent window
    // and the wait below runs out.
    Saves::PrivacyPolicy().SetValue(1);
    Boot();
    ASSERT_TRUE(WaitForStart());
    int starts = 0;
    auto token = GameEvents::OnGameStart.Subscribe([&] { ++starts; });
    auto* logic = world->Find("Canvas/StartPanel")->GetComponent<StartGameLogic>();
    // Both calls come with no frame in between, so the second has to be turned down by the handler
    // itself and can't rely on the panel having gone away.
    logic->OnTapToPlay();
    logic->OnTapToPlay();
    // The subscriber holds a reference to the local counter, while the event is static and
    // outlives this test.
    GameEvents::OnGameStart.Unsubscribe(token);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Saves::LevelCountTapToPlay().Value(), 1);
}

// The run needs a held finger, so it starts on the press: a finger put down on the start panel and
// kept there runs at once.
TEST_F(GameFlowTest, APressOnTheStartPanelStartsARunThatTheHeldFingerKeepsGoing) {
    Saves::PrivacyPolicy().SetValue(1);
    Boot();
    ASSERT_TRUE(WaitForStart());
    GameManager* manager = GameManager::Instance();
    const engine::Component* heroine = manager->PlayerHandler();
    ASSERT_TRUE(heroine);
    // What the scene's manager hands out to later readers is what she was set up with.
    EXPECT_TRUE(manager->PlayerSettings() && manager->TouchSettings());
    EXPECT_TRUE(manager->CameraFollow() && manager->PlayerSystem() && manager->TouchInput());
    const float z0 = heroine->GetTransform().Position().z;
    // The press lands at mid-width of the 540 x 960 screen. No release is queued, which keeps the
    // finger down until TearDown resets the input.
    engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 400}});
    world.Frames(2);
    EXPECT_EQ(Saves::LevelCountTapToPlay().Value(), 1);
    EXPECT_EQ(Current(), int(PanelId::GamePlayPanel));
    world.Seconds(1);
    EXPECT_EQ(engine::StateDump::Build()["player"]["state"], "PhysicsMovement");
    // After about a second of holding she must be more than 4 units further along z than before
    // the press.
    EXPECT_GT(heroine->GetTransform().Position().z - z0, 4);
}

TEST_F(GameFlowTest, StateListsTheButtonsAPersonCouldPress) {
    Boot();
    world.Frames(3);
    engine::Json buttons = engine::StateDump::Build()["buttons"];
    ASSERT_EQ(buttons.size(), 2u) << buttons.dump();
    // Accepts the two buttons in either order. If neither is the accept button, the first one is
    // taken and the path check below reports it.
    engine::Json accept = buttons[1]["path"] == "Canvas/Privacy/Window/AcceptButton" ? buttons[1] : buttons[0];
    EXPECT_EQ(accept["path"], "Canvas/Privacy/Window/AcceptButton");
    EXPECT_EQ(accept["text"], "ACCEPT");
    // The consent window belongs to no UI panel, and its button is listed with a null panel.
    EXPECT_TRUE(accept["panel"].is_null());
    EXPECT_NE(std::find(accept["components"].begin(), accept["components"].end(), "AcceptPrivacyPolicyButton"),
              accept["components"].end());
    // Inside the 540 x 960 screen, in its lower half.
    float x = accept["rect"][0], y = accept["rect"][1], w = accept["rect"][2], h = accept["rect"][3];
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + w, 540);
    EXPECT_GE(y, 0);
    // y counts up from the bottom of the screen, so the button's top edge must stay below 480,
    // half of 960.
    EXPECT_LT(y + h, 480);
}

TEST_F(GameFlowTest, AcceptedConsentGoesStraightToTheGame) {
    Saves::PrivacyPolicy().SetValue(1);
    Boot();
    // Three frames are enough to leave the startup scene; the start panel may take longer and is
    // waited for separately.
    world.Frames(3);
    EXPECT_EQ(world->GetActiveScene()->Name(), "game");
    EXPECT_TRUE(WaitForStart());
}

TEST_F(GameFlowTest, WinPlacesThePreloadedNextLevelAndLossReplaysTheSameOne) {
    Saves::PrivacyPolicy().SetValue(1);
    Boot();
    ASSERT_TRUE(WaitForStart());
    LevelManager* manager = LevelManager::Instance();
    // The win must come after the next level has been preloaded, as the check one frame after the
    // click depends on it being ready.
    ASSERT_TRUE(world->StepUntil([&] { return manager->HasPreloadedNext(); }, 60));

    GameEvents::OnGameWin.Raise(10);
    // The count goes up with the win itself, before the player presses Continue.
    EXPECT_EQ(Saves::LevelComplete().Value(), 1);
    EXPECT_EQ(Current(), int(PanelId::WinPanel));
    // Drops the first level's "Start", which would otherwise end the next wait immediately.
    lines.clear();
    Click("Canvas/WinPanel/ContinueButton");
    world.Frames(1);
    EXPECT_EQ(Current(), int(PanelId::StartPanel)) << "the preloaded level is placed as the scene reloads";
    ASSERT_TRUE(WaitForStart());
    // The scene reloads but the manager object is the same one, so pointers to it stay good across
    // levels.
    EXPECT_EQ(LevelManager::Instance(), manager) << "the level manager survives the reload";
    EXPECT_EQ(LevelManager::Namelevel, PoolName(1));
    EXPECT_EQ(world->FindAllWithTag("Level").size(), 1u) << "the old level is released";

    // A loss leaves the count of won levels at 1. The retry therefore places entry 1 again, and
    // entry 2 remains the next one.
    GameEvents::OnGameLose.Raise();
    EXPECT_EQ(Current(), int(PanelId::LosePanel));
    EXPECT_TRUE(Logged("LOSE"));
    lines.clear();
    Click("Canvas/LosePanel/RetryButton");
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(LevelManager::Namelevel, PoolName(1)) << "a loss replays the same pool entry";
    EXPECT_EQ(world->FindAllWithTag("Level").size(), 1u);
    const engine::Json level = engine::StateDump::Build()["level"];
    EXPECT_EQ(level["name"], PoolName(1));
    EXPECT_EQ(level["asset"], PoolAsset(1));
    EXPECT_EQ(level["next"], PoolAsset(2));
}

// The snapshot says which level is played, in which palette, and how its track ends.
TEST_F(GameFlowTest, TheLevelSnapshotNamesItsNumberPaletteAndFinish) {
    Saves::PrivacyPolicy().SetValue(1);
    Saves::LevelComplete().SetValue(5);  // level 6: a boss level of the default period, first palette
    Boot();
    ASSERT_TRUE(WaitForStart());
    engine::Json level = engine::StateDump::Build()["level"];
    // The level number is the count of won levels plus one: 5 + 1 = 6 here, and 6 + 1 = 7 after
    // the win below.
    EXPECT_EQ(level["number"], 6);
    EXPECT_EQ(level["palette"]["index"], 0);
    EXPECT_EQ(level["palette"]["asset"], "palettes/sunny.json");
    EXPECT_EQ(level["finish"], "fight");
    // The fight finish goes with this period of 3: level 6 is a multiple of it and level 7 is not.
    EXPECT_EQ(level["bossPeriod"], (engine::Json{3, 3}));

    GameEvents::OnGameWin.Raise(10);
    Click("Canvas/WinPanel/ContinueButton");
    ASSERT_TRUE(WaitForStart());
    level = engine::StateDump::Build()["level"];
    EXPECT_EQ(level["number"], 7);
    EXPECT_EQ(level["palette"]["index"], 1);
    EXPECT_EQ(level["palette"]["asset"], "palettes/candy.json");
    EXPECT_EQ(level["finish"], "regular");
}

// A damaged or edited save can hold the largest count there is; the game still plays and wins it.
TEST_F(GameFlowTest, TheLastCountableLevelPlaysWinsAndComesAgain) {
    Saves::PrivacyPolicy().SetValue(1);
    // One more than this count doesn't fit in 32 bits, so any step to the next level has to stop
    // at the maximum instead of wrapping to a negative number.
    Saves::LevelComplete().SetValue(INT32_MAX);
    Boot();
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(LevelManager::Namelevel, PoolName(INT32_MAX));
    // With no higher count to move to, the next level is the same pool entry as the current one.
    EXPECT_EQ(engine::StateDump::Build()["level"]["next"], PoolAsset(INT32_MAX));
    GameEvents::OnGameWin.Raise(10);
    // The win leaves the count where it is: it neither overflows nor starts again from 0.
    EXPECT_EQ(Saves::LevelComplete().Value(), INT32_MAX);
    Click("Canvas/WinPanel/ContinueButton");
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(LevelManager::Namelevel, PoolName(INT32_MAX));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(GameFlowTest, FightWinWithAGiftBarFarFromFullOpensTheGateScreen) {
    Saves::PrivacyPolicy().SetValue(1);
    Boot();
    ASSERT_TRUE(WaitForStart());
    // The value raised is the level's coins, read back through CoinLevel below.
    GameEvents::OnGameGateWin.Raise(100);
    EXPECT_EQ(Current(), int(PanelId::WinGate));
    EXPECT_TRUE(Logged("WIN_GATE"));
    EXPECT_EQ(GameManager::Instance()->CoinLevel(), 100);
    lines.clear();
    Click("Canvas/WinGate/ContinueButton");
    ASSERT_TRUE(WaitForStart());
    // A fight win moves the game on to the next pool entry, just as a regular win does.
    EXPECT_EQ(LevelManager::Namelevel, PoolName(1));
}

TEST_F(GameFlowTest, RateRequestOpensOnceAtItsLevel) {
    Saves::PrivacyPolicy().SetValue(1);
    Saves::LevelComplete().SetValue(3);  // the remote switch's default rate level
    Boot();
    // WaitForStart can't be used here: it insists on the start panel, and the rate request is the
    // current panel instead.
    ASSERT_TRUE(world->StepUntil([&] { return Logged("Start"); }, 600));
    EXPECT_EQ(Current(), int(PanelId::RateUs));
    // The request is marked as made as soon as it opens, before the player answers it.
    EXPECT_EQ(Saves::RateUs().Value(), 1);
    lines.clear();
    // The restart keeps the count at 3, the level that asked before, so only the saved mark can
    // hold the request back.
    GameEvents::OnRestartGame.Raise();
    ASSERT_TRUE(WaitForStart()) << "not asked twice";
}

TEST_F(GameFlowTest, TheHeroineEntersAtTheRespawnPointBeforeTheLevelIsAnnounced) {
    struct Seen {
        int calls = 0;
        // Starts at a position that differs from the expected origin, so the check can't pass on a
        // value that was never set.
        engine::Vec3 at{-1, -1, -1};
        bool loadedBefore = false;
    };
    // Shared between the test and the spawner, whose copy is kept by the game manager outside this
    // scope.
    auto seen = std::make_shared<Seen>();
    // The spawner is a static setting that outlives the test, so the installed one is kept to be
    // put back.
    const HeroineSpawner installed = GameManager::GetHeroineSpawner();
    GameManager::SetHeroineSpawner([seen, this](GameManager&, engine::Transform& respawn) -> engine::Component* {
        ++seen->calls;
        seen->at = respawn.Position();
        // Taken at the moment of the call: "Start" must not have been logged yet when the heroine
        // is created.
        seen->loadedBefore = Logged("Start");
        return world->CreateEntity("Heroine")->AddComponent<engine::Button>();  // any component stands in
    });
    Saves::PrivacyPolicy().SetValue(1);
    Boot();
    bool started = WaitForStart();
    // Restored before the assertion, which returns on failure and would leave later tests with
    // this spawner.
    GameManager::SetHeroineSpawner(installed);
    ASSERT_TRUE(started);
    EXPECT_EQ(seen->calls, 1);
    EXPECT_EQ(seen->at, (engine::Vec3{0, 0, 0}));
    EXPECT_FALSE(seen->loadedBefore);
    ASSERT_NE(GameManager::Instance()->PlayerHandler(), nullptr);
    EXPECT_EQ(GameManager::Instance()->PlayerHandler()->GetEntity().Name(), "Heroine");
}

// The real content with some files replaced.
std::string AssetsWith(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
    // Works on a full copy in a temporary directory, leaving the real assets untouched. Paths are
    // relative to the asset root; the given text takes the place of a file or adds a new one.
    std::string dir = test::MakeTempDir("flow-assets-" + name);
    std::filesystem::copy(SNACK_ASSETS_DIR, dir, std::filesystem::copy_options::recursive);
    for (auto& [path, text] : files) test::WriteFile(dir, path, text);
    return dir;
}

// Runs the game on a pool of one level that has a road but no entity tagged Respawn. The files are
// written while the base class's argument is evaluated, which is before the world opens them.
class BrokenLevelTest : public GameFlowTest {
protected:
    BrokenLevelTest()
        : GameFlowTest(AssetsWith("no-respawn", {
              {"levels/no_respawn.json", R"({ "type": "Template", "root": { "name": "Level_Broken", "tag": "Level",
                  "children": [ { "name": "Road" } ] } })"},
              {"settings/level_settings.json", R"({ "type": "LevelSettings", "levels": ["levels/no_respawn.json"] })"}})) {}
};

TEST_F(BrokenLevelTest, ALevelWithoutRespawnIsPlacedButNotAnnounced) {
    Saves::PrivacyPolicy().SetValue(1);
    // The error is expected and kept off stderr. Echo comes back on before the first assertion,
    // since a failed one would return and leave it off for later tests.
    engine::Log::SetEchoToStderr(false);
    Boot();
    // A fixed number of frames, because this level never reaches a start that could be waited for.
    world.Frames(60);
    engine::Log::SetEchoToStderr(true);
    ASSERT_NE(LevelManager::Instance()->Level(), nullptr);
    // Exactly one report: the missing entity must not be logged again on every frame.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
                  return e.find("\"Level_Broken\" has no entity tagged \"Respawn\"") != std::string::npos;
              }), 1);
    EXPECT_FALSE(Logged("Start"));
    // With no announcement the loading panel stays up, and the player never gets a start panel
    // without a heroine.
    EXPECT_EQ(Current(), int(PanelId::Loading));
}

// Points the connection probe at a local port where nothing is expected to answer, with a timeout
// of two seconds. The probe then fails whether or not the machine running the test has a network.
class OfflineTest : public GameFlowTest {
protected:
    OfflineTest()
        : GameFlowTest(AssetsWith("offline", {{"settings/connection_probe.json",
                                               R"({ "type": "ConnectionProbeSettings", "_url": "https://127.0.0.1:1/", "_timeoutSeconds": 2 })"}})) {}
};

TEST_F(OfflineTest, BlockingSwitchWarnsWhenTheProbeFails) {
    Saves::PrivacyPolicy().SetValue(1);
    Saves::LevelComplete().SetValue(1);
    Saves::InternetGameCheck().SetValue("block_game");
    Boot();
    ASSERT_TRUE(WaitForStart());
    bool warned = false;
    // The probe takes real time, which stepping frames alone doesn't give it. With 5 ms of sleep
    // per frame, 400 frames allow at least two seconds, and the loop ends as soon as a warning
    // shows.
    for (int i = 0; i < 400 && !warned; ++i) {
        world.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        warned = !UI::Instance()->ShownSinglePanels().empty();
    }
    ASSERT_TRUE(warned);
    // Indexing is valid because the assertion above has shown that the list isn't empty.
    EXPECT_EQ(UI::Instance()->ShownSinglePanels()[0]->Id(), int(PanelId::WarningInternet));
    EXPECT_EQ(Current(), int(PanelId::StartPanel)) << "the warning lies over the start panel";
    std::vector<std::string> pressable;
    // Kept in a variable because the loop walks a part of it. In that loop, rfind with position 0
    // tests whether a path begins with "BannerArea/"; those buttons are left out.
    const engine::Json state = engine::StateDump::Build();
    // The banner strip lies over every screen, as the network's banner does.
    for (auto& button : state["buttons"])
        if (button["path"].get<std::string>().rfind("BannerArea/", 0) != 0) pressable.push_back(button["path"]);
    EXPECT_EQ(pressable, (std::vector<std::string>{"Canvas/WarningInternet/RetryButton"})) << "the start panel is covered";
}

TEST_F(OfflineTest, AllowingSwitchNeverProbes) {
    Saves::PrivacyPolicy().SetValue(1);
    Saves::LevelComplete().SetValue(1);
    // The save matches the blocking test except for the switch, which is left at its default here.
    Boot();
    ASSERT_TRUE(WaitForStart());
    // Gives a probe at least 120 ms of real time to fail, so a warning raised by mistake has a
    // chance to appear before the check.
    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(UI::Instance()->ShownSinglePanels().empty());
}

}  // namespace
}  // namespace game
