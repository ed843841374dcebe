// The screens after a level as authored, on their own: what each credits when it opens, what its
// coins button offers and pays, and where the prize screen leaves to; and the start panel's strip.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/content/template.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/economy/add_rewarded_coins_button.h"
#include "game/economy/no_thanks_prize_button.h"
#include "game/ui/level_panel_info.h"
#include "game/ui/lose_panel.h"
#include "game/ui/start_game_logic.h"
#include "game/ui/win_game_logic.h"
#include "support/game_test_world.h"

namespace game {
namespace {

engine::Entity* Below(engine::Entity& root, const std::string& path) {
    engine::Transform* t = root.GetTransform().Find(path);
    return t ? &t->GetEntity() : nullptr;
}

class PanelTest : public ::testing::Test {
protected:
    PanelTest() {
        canvas = world->CreateEntity("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    engine::Entity* Open(const std::string& path, DataPtr data = nullptr) {
        engine::Entity* panel = engine::Instantiate(path, canvas);
        EXPECT_TRUE(panel) << path;
        if (!panel) return nullptr;
        panel->SetActive(true);
        if (data)
            for (auto& c : panel->Components())
                if (auto* consumer = dynamic_cast<IDataConsumer*>(c.get())) consumer->SetData(data);
        return panel;
    }
    std::string Text(engine::Entity& panel, const std::string& path) {
        return Below(panel, path)->GetComponent<engine::Text>()->text;
    }

    test::GameTestWorld world;
    engine::Entity* canvas = nullptr;
};

// A regular win of 40 coins with the finish base of 50: 90 at once; once the gift bar has filled
// short of a gift the advert offers three times that and pays the other 180. Both variants of the
// win screen.
TEST_F(PanelTest, TheWinScreensCreditTheWinAndTheFinishBaseAtOnce) {
    for (const char* path : {"panels/win_panel.json", "panels/win_panel_second.json"}) {
        Saves::SoftCurrency().SetValue(500);
        engine::Entity* panel = Open(path, std::make_shared<DataProvider>(40));
        ASSERT_TRUE(panel);
        EXPECT_EQ(Saves::SoftCurrency().Value(), 590) << path;
        world.Seconds(0.6f);
        EXPECT_EQ(Text(*panel, "Coins/Amount"), "90") << "counted up to what was credited";
        auto* button = Below(*panel, "CoinsButton")->GetComponent<AddRewardedCoinsButton>();
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->GetEntity().ActiveSelf()) << "the gift bar fills first";
        world.Seconds(1.0f);
        EXPECT_TRUE(button->GetEntity().ActiveSelf()) << path;
        EXPECT_EQ(Text(*panel, "CoinsButton/Amount"), "270");
        button->OnClick();  // no ad service: paid at once
        EXPECT_EQ(Saves::SoftCurrency().Value(), 770) << path;
        EXPECT_FALSE(button->GetEntity().ActiveSelf());
        EXPECT_TRUE(Below(*panel, "ContinueButton/Continue")->ActiveSelf());
        EXPECT_FALSE(Below(*panel, "ContinueButton/NoThanks")->ActiveSelf());
        button->OnClick();
        EXPECT_EQ(Saves::SoftCurrency().Value(), 770) << "it pays once";
        engine::World::Get().Destroy(panel);
        world.Frames(1);
    }
}

TEST_F(PanelTest, LeavingAWinScreenRestartsOnceForTheNextLevel) {
    int restarts = 0;
    auto token = GameEvents::OnRestartGame.Listen([&] { ++restarts; });
    engine::Entity* panel = Open("panels/win_panel.json", std::make_shared<DataProvider>(10));
    auto* logic = panel->GetComponent<WinGameLogic>();
    logic->CloseWinGatePanel();
    logic->CloseWinGatePanel();
    EXPECT_EQ(restarts, 1);
}

TEST_F(PanelTest, TheLoseScreenPaysItsConsolationAndLeavesTheGiftBarAlone) {
    Saves::SoftCurrency().SetValue(7);
    Saves::GiftProgress().SetValue(40);
    engine::Entity* panel = Open("panels/lose_panel.json");
    auto* lose = panel->GetComponent<SetGameLoseData>();
    ASSERT_TRUE(lose);
    ASSERT_GT(lose->Coins(), 0);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 7 + lose->Coins());
    EXPECT_TRUE(lose->IsComplete());
    EXPECT_EQ(Saves::GiftProgress().Value(), 40);
    world.Seconds(0.6f);
    EXPECT_EQ(Text(*panel, "Usual/Coins/Amount"), std::to_string(lose->Coins()));
    EXPECT_EQ(Saves::LevelComplete().Value(), 0) << "retrying plays the same level";
}

// After the prize screen the win goes on: to the boss-win screen after a boss level whose gift step
// leaves the bar short, else to the win screen of the remote variant.
TEST(PrizeScreenLeaving, BossLevelsGoToTheBossWinScreenUnlessTheGiftFills) {
    const engine::Vec2 period{3, 3};
    struct Case { int level; float gift; bool first; PanelId next; };
    for (const Case& c : std::initializer_list<Case>{
             {9, 0, true, PanelId::WinGate}, {9, 82, true, PanelId::WinGate}, {9, 83, true, PanelId::WinPanel},
             {9, 83, false, PanelId::WinPanelSecond}, {8, 0, true, PanelId::WinPanel}, {8, 0, false, PanelId::WinPanelSecond},
             {3, 79, true, PanelId::WinGate}, {3, 80, true, PanelId::WinPanel}}) {
        EXPECT_EQ(NoThanksPrizeButton::NextPanel(c.level, c.gift, 20, 17, period, c.first), c.next)
            << "level " << c.level << " gift " << c.gift;
    }
}

TEST(LevelStrip, SixIconsOfTheCurrentGroupWithTheBossLevelsWider) {
    const engine::Vec2 start{-208, 0}, ass{85, 0}, number{66, 0};
    // 11 completed: levels 7 to 12; with the default period 9 and 12 are boss levels. After a boss
    // icon the next one moves by the boss offset instead of the number offset.
    const auto icons = StartGameLogic::Strip(11, {3, 3}, start, ass, number);
    ASSERT_EQ(icons.size(), 6u);
    const int levels[] = {7, 8, 9, 10, 11, 12};
    const bool boss[] = {false, false, true, false, false, true};
    const float x[] = {-208, -142, -57, 28, 94, 179};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(icons[i].level, levels[i]);
        EXPECT_EQ(icons[i].boss, boss[i]) << icons[i].level;
        EXPECT_FLOAT_EQ(icons[i].position.x, x[i]) << icons[i].level;
    }
    struct Case { int complete; int first; std::vector<int> bosses; };
    for (const Case& c : std::initializer_list<Case>{{0, 1, {3, 6}}, {5, 1, {3, 6}}, {6, 7, {9, 12}}, {12, 13, {15, 18}}}) {
        const auto strip = StartGameLogic::Strip(c.complete, {3, 3}, start, ass, number);
        EXPECT_EQ(strip.front().level, c.first) << c.complete;
        std::vector<int> bosses;
        for (auto& icon : strip)
            if (icon.boss) bosses.push_back(icon.level);
        EXPECT_EQ(bosses, c.bosses) << c.complete;
    }
    // A boss level first: the start position is where it goes.
    const auto period2 = StartGameLogic::Strip(6, {7, 2}, start, ass, number);
    EXPECT_TRUE(period2[0].boss);
    EXPECT_FLOAT_EQ(period2[0].position.x, -208);
    EXPECT_FLOAT_EQ(period2[1].position.x, -208 + 19 + 66);
    // The last group a count can reach is cut short instead of overflowing.
    const auto last = StartGameLogic::Strip(INT32_MAX, {3, 3}, start, ass, number);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().level, INT32_MAX);
}

TEST_F(PanelTest, TheStartPanelLightsReachedLevelsAndAnimatesTheCurrentOne) {
    Saves::LevelComplete().SetValue(7);  // level 8 is about to be played
    engine::Entity* panel = Open("panels/start_panel.json");
    world.Frames(12);  // past the animator's fade into "Play"
    auto* logic = panel->GetComponent<StartGameLogic>();
    ASSERT_EQ(logic->Icons().size(), 6u);
    const std::vector<int> levels{7, 8, 9, 10, 11, 12};
    for (std::size_t i = 0; i < 6; ++i) {
        LevelPanleInfo* icon = logic->Icons()[i].Get();
        ASSERT_TRUE(icon);
        const int level = levels[i];
        EXPECT_EQ(icon->LevelPanelType, level == 9 || level == 12 ? LevelPanelType::Ass : LevelPanelType::Number);
        EXPECT_EQ(icon->ImageLevel->sprite, level <= 8 ? icon->OnSprite : icon->OffSprite) << level;
        EXPECT_FALSE(icon->LeftLine->GetEntity().ActiveSelf());
        EXPECT_EQ(icon->RightLine->GetEntity().ActiveSelf(), i < 5);
        if (icon->TextLevel) {
            EXPECT_EQ(icon->TextLevel->text, std::to_string(level));
        }
        EXPECT_EQ(icon->Animator->CurrentStateName() == "Play", level == 8) << level;
        EXPECT_FLOAT_EQ(icon->GetComponent<engine::RectTransform>()->AnchoredPosition().x,
                        StartGameLogic::Strip(7, {3, 3}, {-208, 0}, {85, 0}, {66, 0})[i].position.x);
    }
}

}  // namespace
}  // namespace game
