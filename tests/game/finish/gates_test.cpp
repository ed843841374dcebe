// The two timing gates as authored: which sector the arrow picks, the easy boss levels' extra
// damage, the sweep on real time, and the bonus gate's multiplied boss reward.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/pause.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "fight_fixture.h"
#include "game/core/game_settings.h"
#include "game/core/saves/saves.h"
#include "game/economy/add_rewarded_coins_button.h"
#include "game/finish/bonus_gate_win.h"
#include "game/ui/win_gate_logic.h"

namespace game {
namespace {

using test_fight::Below;
using test_fight::FightArena;
using test_fight::OpenPanelTemplate;

struct StopSeen {
    float damage = -1;
    int impact = -1, praise = -1;
    std::string text;
    int count = 0;
};

// The gate on its panel, the fighters set up and the rival's bar filled, but no fight listening:
// every tap here is the gate's alone.
class FightGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        arena.ReachFinish();
        arena.OpenPanel();
        ASSERT_TRUE(arena.gate);
        ASSERT_TRUE(arena.gate->IsShown()) << "the gate shows itself with its panel";
        FightJigglePanel::Instance()->UpdateEnemyFightHp(int(arena.Enemy().GetMaxHP()));
        stops = arena.gate->OnStopGate.Listen([this](float d, int i, int p, const std::string& t) {
            seen = {d, i, p, t, seen.count + 1};
        });
    }
    // A tap at `angle`, the flash waited out (0.6 s), and the gate shown again for the next tap.
    void TapAndWait(float angle) {
        const int before = seen.count;
        arena.TapAt(angle);
        const long long frame = engine::Time::FrameCount();
        ASSERT_TRUE(arena.world->StepUntil([&] { return seen.count > before; }, 120));
        EXPECT_NEAR(double(engine::Time::FrameCount() - frame), 36, 1) << "the flash takes 0.6 s";
        arena.gate->OnShowMenu();
    }

    FightArena arena;
    engine::Subscription stops;
    StopSeen seen;
};

TEST_F(FightGateTest, TheArrowPicksTheSectorAboveTheFirstMarkerBelowIt) {
    // Authored markers 60, 40, 20, 7, -7, -20, -40, -60, -90 bound sectors of 10, 20, 30, 45, 100 %,
    // mirrored about the middle (no settings manager here: no level gets the easy extra).
    struct Case { float angle; float damage; int impact, praise; const char* text; };
    for (const Case& c : std::initializer_list<Case>{
             {69, 10, 0, 0, ""}, {60.5f, 10, 0, 0, ""}, {60, 20, 0, 0, ""}, {45, 20, 0, 0, ""}, {30, 30, 1, 0, ""},
             {10, 45, 1, 1, "GREAT!"}, {0, 100, 2, 1, "PERFECT!"}, {-6.9f, 100, 2, 1, "PERFECT!"},
             {-7, 45, 1, 1, "GREAT!"}, {-30, 30, 1, 0, ""}, {-50, 20, 0, 0, ""}, {-69, 10, 0, 0, ""}}) {
        TapAndWait(c.angle);
        EXPECT_EQ(seen.damage, c.damage) << c.angle << "°";
        EXPECT_EQ(seen.impact, c.impact) << c.angle << "°";
        EXPECT_EQ(seen.praise, c.praise) << c.angle << "°";
        EXPECT_EQ(seen.text, c.text) << c.angle << "°";
    }
}

TEST_F(FightGateTest, WithTheArrowPastEveryMarkerTheLastResultStays) {
    TapAndWait(-95);  // below the last marker: nothing chosen yet, so nothing
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.damage, 0);
    EXPECT_EQ(seen.impact, 0);
    TapAndWait(30);
    EXPECT_EQ(seen.damage, 30);
    TapAndWait(-95);
    EXPECT_EQ(seen.count, 3);
    EXPECT_EQ(seen.damage, 30) << "the previous result stays";
    EXPECT_EQ(seen.impact, 1);
}

// Nobody taps: the gate stops itself after its authored 8 s of sweeping, so a fight always ends;
// paused time does not count toward them.
TEST_F(FightGateTest, AGateNobodyTapsStopsItselfButNotWhilePaused) {
    engine::Pause::Set(engine::PauseReason::Game, true);
    arena.world.Seconds(9);
    EXPECT_EQ(seen.count, 0) << "paused, the gate waits";
    engine::Pause::Set(engine::PauseReason::Game, false);
    arena.world.Seconds(7.5f);
    EXPECT_EQ(seen.count, 0) << "7.5 s of sweeping is not yet 8";
    ASSERT_TRUE(arena.world->StepUntil([&] { return seen.count == 1; }, 120)) << "stopped, then the 0.6 s flash";
}

// Up to the authored last easy boss level (counted as the level about to be played) every sector
// is worth its extra too, in the preview and in the hit; the level after it is not.
TEST_F(FightGateTest, EasyBossLevelsAddTheirExtraToPreviewAndHit) {
    test_fight::PlaceAuthoredSettings(arena.world.World());
    const int easy = GameSettingsManager::Instance()->GetGameSettings()->_maxLevelEasyBoss;
    ASSERT_GT(easy, 0);
    const int rivalMax = int(arena.Enemy().GetMaxHP());
    engine::Text* value = Below(*arena.panel, "FightGate/Menu/Dial/Hub/Value")->GetComponent<engine::Text>();
    struct Case { int levelComplete; float percent; };
    for (const Case& c : std::initializer_list<Case>{{0, 40}, {easy - 1, 40}, {easy, 30}, {easy + 5, 30}}) {
        Saves::LevelComplete().SetValue(c.levelComplete);
        arena.gate->OnHide();  // the arrow stays where it is put
        SetGateAngle(*arena.arrow, 30);
        arena.world.Frames(1);
        EXPECT_EQ(value->text, std::to_string(int(std::trunc(c.percent / 100 * float(rivalMax)))))
            << "level " << c.levelComplete + 1;
        arena.gate->OnShowMenu();
        TapAndWait(30);
        EXPECT_EQ(seen.damage, c.percent) << "level " << c.levelComplete + 1;
    }
}

TEST(SweepTest, BothArrowsSwingWhileTheGameIsPaused) {
    FightArena arena;
    arena.ReachFinish();
    arena.StartFight();
    engine::Entity* winGate = OpenPanelTemplate(*arena.canvas, "panels/win_gate.json");
    arena.world.Frames(10);
    engine::Entity* bonusArrow = Below(*winGate, "BonusGate/Menu/Dial/Arrow");
    ASSERT_TRUE(arena.arrow && bonusArrow);

    engine::Time::SetTimeScale(0);
    const float fight0 = GateAngle(*arena.arrow), bonus0 = GateAngle(*bonusArrow);
    arena.world.Frames(12);
    const float fight1 = GateAngle(*arena.arrow), bonus1 = GateAngle(*bonusArrow);
    engine::Time::SetTimeScale(1);
    // From +70° to -70° in 1 / speed seconds: in 12 frames of 1/60 s the fight arrow (0.6) moves
    // 16.8°, the bonus arrow (0.8) 22.4°, unless a turn falls in between.
    EXPECT_NEAR(std::fabs(fight1 - fight0), 0.6f * 140 * 12 / 60, 0.5f);
    EXPECT_NEAR(std::fabs(bonus1 - bonus0), 0.8f * 140 * 12 / 60, 0.5f);
    EXPECT_LE(std::fabs(fight1), 70.01f);
}

TEST(BonusGate, TheMultiplierFollowsTheSectorsAndStaysOnAMarker) {
    const std::vector<float> angles{70, 20, -20};
    struct Case { float angle; int current, x; };
    for (const Case& c : std::initializer_list<Case>{
             {60, 3, 2}, {20.01f, 3, 2}, {20, 3, 3}, {19.9f, 2, 5}, {0, 2, 5}, {-20, 5, 5}, {-20.01f, 5, 3}, {-69, 2, 3}})
        EXPECT_EQ(BonusGateWin::MultiplierAt(c.angle, angles, c.current), c.x) << c.angle << "°";
}

// A boss reward of 120 (the default 100 plus 0.2 for each of 100 fights won) multiplied by 5.
TEST(BonusGate, TimesFiveShows600AndPays480OnTopOfThe120AlreadyCredited) {
    test::GameTestWorld world;
    engine::Entity* canvas = world->CreateEntity("Canvas");
    canvas->AddComponent<engine::Canvas>();
    Saves::FightAssComplete().SetValue(100);
    Saves::OpenLocation().SetValue(1);  // not the first boss win: the usual coins button pays
    Saves::SoftCurrency().SetValue(1000);
    int restarts = 0;
    auto restart = GameEvents::OnRestartGame.Listen([&] { ++restarts; });

    engine::Entity* panel = OpenPanelTemplate(*canvas, "panels/win_gate.json");
    ASSERT_TRUE(panel);
    auto* logic = panel->GetComponent<WinGateLogic>();
    logic->SetData(std::make_shared<DataProvider>(250));
    EXPECT_EQ(logic->Base(), 120);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 1120) << "the base is credited when the screen opens";
    world.Frames(10);
    auto* gate = panel->GetComponentInChildren<BonusGateWin>(true);
    auto* claim = Below(*panel, "ClaimButton")->GetComponent<AddRewardedCoinsButton>();
    ASSERT_TRUE(gate && claim);
    EXPECT_TRUE(claim->GetEntity().ActiveSelf());
    EXPECT_FALSE(Below(*panel, "FreeClaimButton")->ActiveSelf());

    SetGateAngle(*Below(*panel, "BonusGate/Menu/Dial/Arrow"), 0);  // the x5 sector, then the tap
    gate->OnClickStopArrow();
    EXPECT_EQ(gate->GetX(), 5);
    EXPECT_EQ(gate->FinnalyCoins(), 600);
    EXPECT_EQ(claim->RewardedCoinsForButton(), 600);
    EXPECT_EQ(claim->RewardedCoins(), 480);
    EXPECT_EQ(claim->Placement(), "boss_get_5_coins");
    EXPECT_EQ(Saves::SoftCurrency().Value(), 1120) << "nothing more before the flash is over";
    world.Seconds(0.7f);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 1600);
    EXPECT_TRUE(gate->IsHidden());
    EXPECT_FALSE(claim->GetEntity().ActiveSelf());
    EXPECT_TRUE(Below(*panel, "ContinueButton/Continue")->ActiveSelf());
    world.Seconds(0.6f);
    EXPECT_EQ(Below(*panel, "Coins/Amount")->GetComponent<engine::Text>()->text, "600");
    EXPECT_EQ(restarts, 0);
    world.Seconds(1.3f);
    EXPECT_EQ(restarts, 1) << "the screen moves on by itself";
    EXPECT_EQ(Saves::SoftCurrency().Value(), 1600);
}

TEST(BonusGate, TheFirstBossWinPaysWithTheFreeButtonAndMarksTheMetaGameOpen) {
    test::GameTestWorld world;
    engine::Entity* canvas = world->CreateEntity("Canvas");
    canvas->AddComponent<engine::Canvas>();
    Saves::FightAssComplete().SetValue(1);
    Saves::SoftCurrency().SetValue(0);
    engine::Entity* panel = OpenPanelTemplate(*canvas, "panels/win_gate.json");
    auto* logic = panel->GetComponent<WinGateLogic>();
    EXPECT_TRUE(logic->IsFirstSession());
    EXPECT_EQ(Saves::OpenLocation().Value(), 1);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 100);
    world.Frames(10);
    EXPECT_FALSE(Below(*panel, "ClaimButton")->ActiveSelf());
    EXPECT_TRUE(Below(*panel, "FreeClaimButton")->ActiveSelf());
    EXPECT_TRUE(Below(*panel, "FreeBadge")->ActiveSelf()) << "the first boss win's sequence ran";
    SetGateAngle(*Below(*panel, "BonusGate/Menu/Dial/Arrow"), 50);  // x2
    panel->GetComponentInChildren<BonusGateWin>(true)->OnClickStopArrow();
    world.Seconds(0.7f);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 200);
    EXPECT_FALSE(Below(*panel, "ContinueButton/Continue")->ActiveSelf()) << "the free button shows no continue";
}

}  // namespace
}  // namespace game
