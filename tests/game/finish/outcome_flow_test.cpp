// Levels played to their end on the real game scene: a boss level's fight won and lost, the screens
// after it, and ten levels in a row with the progress and the balance on disk afterwards. The finish
// line's own events (the heroine crossing it, the finish camera arriving) are raised by the test;
// everything after them is the game's.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/platform/preferences.h"
#include "fight_fixture.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/economy/prize_screen.h"
#include "game/finish/bonus_gate_win.h"
#include "game/services/advertising_adapter.h"
#include "game/ui/lose_panel.h"
#include "game/ui/ui.h"
#include "game/ui/win_gate_logic.h"
#include "support/game_services.h"

namespace game {
namespace {

class OutcomeFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        token = engine::Log::AddListener([this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
        Saves::PrivacyPolicy().SetValue(1);
    }
    void TearDown() override { engine::Log::RemoveListener(token); }

    void Boot() {
        ASSERT_TRUE(world->LoadScene(0));
        ASSERT_TRUE(WaitForStart());
    }
    bool WaitForStart() {
        const bool started = world->StepUntil(
            [&] { return (Current() == int(PanelId::StartPanel) || Current() == int(PanelId::RateUs)) && Logged("Start"); },
            600);
        lines.clear();
        // The rate request comes once, at its level; a player closes it.
        if (started && Current() == int(PanelId::RateUs)) {
            EXPECT_TRUE(world.Click("Canvas/RateUs/Window/CloseButton"));
            return Current() == int(PanelId::StartPanel);
        }
        return started;
    }
    int Current() const { return UI::Instance() ? UI::Instance()->CurrentPanelId() : -1; }
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    engine::Json State() { return engine::StateDump::Build(); }
    const GameSettings& Settings() const { return *GameSettingsManager::Instance()->GetGameSettings(); }

    // The heroine reaches the boss finish and the finish camera arrives at the arena.
    FightJiggleSystem* ReachTheFight() {
        FightJiggleSystem* fight = FightJiggleSystem::Current();
        EXPECT_TRUE(fight) << "a boss level";
        if (!fight) return nullptr;
        EXPECT_TRUE(world.Click("Canvas/StartPanel/TapToPlay"));
        GameEvents::OnFinishGame.Raise();
        GameEvents::OnFightJiggleGame.Raise();
        world.Frames(2);
        EXPECT_EQ(Current(), int(PanelId::FightJiggle));
        return fight;
    }
    FightGate* Gate() const { return FightJigglePanel::Instance()->GetFightGate(); }
    engine::Entity* Arrow() { return world->Find("Canvas/FightJiggle/FightGate/Menu/Dial/Arrow"); }
    // Each of the heroine's turns: the arrow at `angle` and a tap, until the fight is over.
    void FightWithTapsAt(FightJiggleSystem& fight, float angle) {
        for (int taps = 0; taps < 40 && !fight.IsComplete(); ++taps) {
            ASSERT_TRUE(world->StepUntil([&] { return fight.IsComplete() || (Gate()->IsShown() && !Gate()->IsLocked()); }, 900));
            if (fight.IsComplete()) break;
            SetGateAngle(*Arrow(), angle);
            Gate()->OnClickStopArrow();
            world.Frames(1);
        }
        ASSERT_TRUE(fight.IsComplete());
    }
    bool WaitForPanel(PanelId id, int frames = 600) {
        return world->StepUntil([&] { return Current() == int(id); }, frames);
    }

    test::GameTestWorld world;
    std::vector<std::string> lines;
    int token = 0;
};

TEST_F(OutcomeFlowTest, ABossFightWonOpensTheBossWinScreenWhoseBonusMultipliesTheRewardAndMovesOn) {
    Saves::LevelComplete().SetValue(2);  // level 3: the first boss level of the default period
    Saves::OpenLocation().SetValue(1);   // past the first boss win's free claim
    Boot();
    FightJiggleSystem* fight = ReachTheFight();
    ASSERT_TRUE(fight);

    engine::Json state = State()["fight"];
    EXPECT_EQ(state["active"], true);
    EXPECT_EQ(state["turn"], "player");
    EXPECT_EQ(state["playerHealth"], fight->Player()->GetMaxHP());
    EXPECT_EQ(state["enemyHealth"], fight->Enemy()->GetMaxHP());
    EXPECT_FALSE(state["enemyName"].get<std::string>().empty());
    EXPECT_TRUE(state["gateValue"].is_number());

    // A real tap anywhere on the screen stops the arrow.
    ASSERT_TRUE(world.Click("Canvas/FightJiggle/FightGate/Menu/TapZone"));
    EXPECT_TRUE(Gate()->IsLocked());
    ASSERT_TRUE(world->StepUntil([&] { return !Gate()->IsShown(); }, 120));
    EXPECT_EQ(State()["fight"]["gateValue"], nullptr) << "no value while the gate is down";

    const int balance = Saves::SoftCurrency().Value();
    FightWithTapsAt(*fight, 0);  // every later tap worth 100 %
    ASSERT_TRUE(fight->Enemy()->IsDead());
    EXPECT_EQ(State()["fight"]["active"], false);
    ASSERT_TRUE(WaitForPanel(PanelId::WinGate));
    EXPECT_TRUE(Logged("WIN_GATE"));
    EXPECT_EQ(Saves::LevelComplete().Value(), 3);
    const int base = WinGateLogic::BossBase(Settings()._defaultBossCoin, Settings()._coeffBoss, 1);
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance + base) << "the boss reward is credited at once";

    // The bonus gate at x5: a rewarded advert named after the multiplier pays the rest, then the
    // screen counts up and moves on by itself.
    auto* bonus = world->Find("Canvas/WinGate/BonusGate")->GetComponent<BonusGateWin>();
    world.Frames(10);
    SetGateAngle(*world->Find("Canvas/WinGate/BonusGate/Menu/Dial/Arrow"), 0);
    bonus->OnClickStopArrow();
    world.Seconds(0.7f);
    EXPECT_EQ(AdvertisingAdapter::Placement(), "boss_get_5_coins");
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance + base) << "nothing before the advert was watched";
    ASSERT_TRUE(test::WatchAdvert(world));
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance + 5 * base);
    EXPECT_EQ(Saves::LevelComplete().Value(), 3);
    EXPECT_EQ(State()["level"]["number"], 4);
    EXPECT_EQ(State()["fight"], nullptr) << "level 4 is not a boss level";
}

TEST_F(OutcomeFlowTest, ABossFightLostOpensTheLoseScreenWhoseRetryReplaysTheLevel) {
    Saves::LevelComplete().SetValue(2);
    Boot();
    FightJiggleSystem* fight = ReachTheFight();
    ASSERT_TRUE(fight);
    fight->Player()->Damage(fight->Player()->GetHealth() - 1, 0);  // one health left
    const int balance = Saves::SoftCurrency().Value();
    FightWithTapsAt(*fight, 65);  // a weak hit; the rival's answer beats her
    ASSERT_TRUE(fight->Player()->IsDead());
    ASSERT_TRUE(WaitForPanel(PanelId::LosePanel));
    EXPECT_TRUE(Logged("LOSE"));
    const int consolation = world->Find("Canvas/LosePanel")->GetComponent<SetGameLoseData>()->Coins();
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance + consolation);
    ASSERT_TRUE(world.Click("Canvas/LosePanel/RetryButton"));
    ASSERT_TRUE(WaitForStart());
    EXPECT_EQ(Saves::LevelComplete().Value(), 2);
    EXPECT_EQ(State()["level"]["number"], 3);
    EXPECT_TRUE(FightJiggleSystem::Current()) << "the boss level again";
}

// Ten levels as a player goes through them, in one run of the game: regular wins paid by the
// finish, boss fights won, the gift taken when the bar fills, the prize screen's suitcases on its
// level; then what is on disk.
TEST_F(OutcomeFlowTest, TenLevelsInARowKeepTheirProgressAndBalanceOnDisk) {
    Boot();
    int expected = Saves::SoftCurrency().Value();
    std::vector<std::string> screens;
    std::vector<int> gifts;
    for (int n = 1; n <= 10; ++n) {
        engine::Json level = State()["level"];
        ASSERT_EQ(level["number"], n);
        if (level["finish"] == "fight") {
            FightJiggleSystem* fight = ReachTheFight();
            ASSERT_TRUE(fight);
            FightWithTapsAt(*fight, 0);
            ASSERT_TRUE(world->StepUntil([&] { return Current() != int(PanelId::FightJiggle); }, 600));
        } else {
            ASSERT_TRUE(world.Click("Canvas/StartPanel/TapToPlay"));
            GameEvents::OnGameWin.Raise(10 * n);  // what the regular finish pays
        }
        ASSERT_EQ(Saves::LevelComplete().Value(), n);
        if (Current() == int(PanelId::Prize)) {
            screens.push_back("Prize");
            // The three suitcases, one key each: the first for free, the others for an advert.
            world.Seconds(1);
            int prizes = 0;
            for (int i = 0; i < 3; ++i) {
                const std::string suitcase = "Canvas/Prize/Suitcases/Suitcase_" + std::to_string(i);
                ASSERT_TRUE(world.Click(suitcase + "/Main/Root/Control"));
                if (i > 0) {
                    ASSERT_TRUE(test::WatchAdvert(world)) << "suitcase " << i;
                }
            }
            for (BasePrizeItem* item : world->Find("Canvas/Prize")->GetComponent<ScreenPrizeManager>()->ChestItems()) {
                EXPECT_FALSE(item->IsLocked()) << item->Id();
                if (item->Id() == "Coin" || item->Id() == "Diamond") prizes += item->Cost();
            }
            expected += prizes;
            EXPECT_EQ(Saves::SoftCurrency().Value(), expected) << "the suitcases pay what they show";
            world.Seconds(0.2f);
            ASSERT_TRUE(world.Click("Canvas/Prize/ContinueButton"));
            ASSERT_TRUE(world->StepUntil([&] { return Current() != int(PanelId::Prize); }, 120));
        }
        const std::string screen = engine::EnumName(static_cast<PanelId>(Current()));
        screens.push_back(screen);
        if (screen == "WinGate")
            expected += WinGateLogic::BossBase(Settings()._defaultBossCoin, Settings()._coeffBoss,
                                               Saves::FightAssComplete().Value());
        else
            expected += 10 * n + Settings()._baseCoinFinish;
        EXPECT_EQ(Saves::SoftCurrency().Value(), expected) << "level " << n << " on " << screen;
        world.Seconds(1.5f);  // the gift bar fills
        if (world->Find("Canvas/" + screen + "/GiftBar/Offer") &&
            world->Find("Canvas/" + screen + "/GiftBar/Offer")->ActiveInHierarchy()) {
            // The fifth win fills the bar: the skin is taken and worn, and the screen moves on by itself.
            gifts.push_back(n);
            ASSERT_TRUE(world.Click("Canvas/" + screen + "/GiftBar/Offer/Take"));
            ASSERT_TRUE(test::WatchAdvert(world));
            EXPECT_NE(Saves::SelectedStoreItem().Value(), "Default");
        } else {
            ASSERT_TRUE(world.Click("Canvas/" + screen + "/ContinueButton"));
        }
        ASSERT_TRUE(WaitForStart()) << "after level " << n;
    }
    EXPECT_EQ(gifts, std::vector<int>{5});
    EXPECT_EQ(screens, (std::vector<std::string>{"WinPanel", "WinPanel", "WinGate", "WinPanel", "WinPanel", "WinGate",
                                                 "WinPanel", "Prize", "WinPanel", "WinGate", "WinPanel"}));
    EXPECT_EQ(Saves::FightAssComplete().Value(), 3);

    // What the next start of the game reads.
    std::ifstream file(world.DataDir() + "/" + engine::Preferences::kFileName);
    ASSERT_TRUE(file);
    const nlohmann::json saved = nlohmann::json::parse(file, nullptr, true, true);
    EXPECT_EQ(saved.at("Level"), 10);
    EXPECT_EQ(saved.at("SoftCurrency"), expected);
    EXPECT_EQ(saved.at("FightAssComplete"), 3);
}

}  // namespace
}  // namespace game
