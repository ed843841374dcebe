// The gift bar on the win and lose screens as authored: the step it adds level by level and where it
// stops, the offer of a full bar, taking (the skin unlocked and worn) and refusing the gift, the
// choice of the skin, and a bar that hides when every skin is owned.
#include <gtest/gtest.h>

#include <set>

#include "economy_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/saves/data_provider.h"
#include "game/economy/add_rewarded_coins_button.h"
#include "game/economy/gift_panel.h"

namespace game::test_economy {
namespace {

class GiftBarTest : public EconomyTest {
protected:
    engine::Entity* OpenWin(int coins = 40) {
        panel = Open("panels/win_panel.json", std::make_shared<DataProvider>(coins));
        gift = panel ? Below(*panel, "GiftBar")->GetComponent<GiftPanelController>() : nullptr;
        return panel;
    }
    bool Shown(const std::string& path) { return Below(*panel, path)->ActiveInHierarchy(); }
    void Press(const std::string& path) { Below(*panel, path)->GetComponent<engine::Button>()->Press(); }

    engine::Entity* panel = nullptr;
    GiftPanelController* gift = nullptr;
};

// The default pace: 20 a level over the first five wins; the fifth fills the bar, and taking the gift
// unlocks a locked skin and puts it on; the screen then moves on by itself.
TEST_F(GiftBarTest, FiveWinsFillTheBarAndTheGiftIsALockedSkinThatIsWornAtOnce) {
    const engine::Vec4 period = Saves::GetPeriodGift();
    for (int complete = 1; complete <= 5; ++complete) {
        // As the game scene starts the level before this win.
        Saves::LevelComplete().SetValue(complete - 1);
        Saves::GiftProgress().SetValue(GameManager::GiftProgressFor(period, complete - 1));
        Saves::LevelComplete().SetValue(complete);
        ASSERT_TRUE(OpenWin());
        EXPECT_FLOAT_EQ(gift->Step(), 20) << "the first cycle's step";
        world.Seconds(1.5f);
        const float expected = std::min(20.0f * float(complete), 100.0f);
        EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), expected) << "win " << complete;
        EXPECT_EQ(TextOf(*panel, "GiftBar/Progress/Percent"), std::to_string(int(expected)) + "%");
        const bool full = complete == 5;
        EXPECT_EQ(Shown("GiftBar/Offer"), full) << "win " << complete;
        EXPECT_EQ(Shown("CoinsButton"), !full) << "the coins are offered when no gift is";
        EXPECT_EQ(Shown("ContinueButton"), !full) << "the offer's refusal replaces it";
        if (full) break;
        engine::World::Get().Destroy(panel);
        world.Frames(1);
    }
    EXPECT_EQ(Saves::GiftFirstComplete().Value(), 1);
    ASSERT_TRUE(gift->Skin());
    const StoreGiftItem skin = *gift->Skin();
    EXPECT_TRUE(StoreGifts::IsLocked(skin));
    EXPECT_EQ(Saves::GiftSkinId().Value(), skin.Id());
    EXPECT_EQ(Below(*panel, "GiftBar/Offer/Picture/Portrait")->GetComponent<engine::Image>()->sprite, skin.GiftSprite());

    int restarts = 0;
    auto token = GameEvents::OnRestartGame.Listen([&] { ++restarts; });
    const int balance = Saves::SoftCurrency().Value();
    Press("GiftBar/Offer/Take");  // no ad service: taken at once
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), skin.Id());
    EXPECT_FALSE(StoreGifts::IsLocked(skin));
    EXPECT_EQ(Saves::GiftSkinId().Value(), "");
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 0);
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance) << "a skin, not coins";
    world.Seconds(0.7f);
    EXPECT_EQ(TextOf(*panel, "Title"), "新皮肤") << "the box reveals the new skin";
    EXPECT_EQ(restarts, 0);
    world.Seconds(3);
    EXPECT_EQ(restarts, 1) << "the screen closes by itself after the gift";
}

TEST_F(GiftBarTest, AStepPastTheTopStopsAt100AndAFullBarOffersTheGiftAtOnce) {
    Saves::GiftProgress().SetValue(90);
    ASSERT_TRUE(OpenWin());
    world.Seconds(1.5f);
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 100);
    EXPECT_TRUE(Shown("GiftBar/Offer"));
    EXPECT_EQ(TextOf(*panel, "GiftBar/Progress/Percent"), "100%");
    engine::World::Get().Destroy(panel);
    world.Frames(1);

    // Opened full (a win left on the screen): no fill, the offer straight away.
    ASSERT_TRUE(OpenWin());
    EXPECT_FALSE(gift->IsFilling());
    EXPECT_TRUE(Shown("GiftBar/Offer"));
    EXPECT_FALSE(Shown("GiftBar/Progress"));
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 100);

    // After the first full bar the later pace applies.
    Saves::GiftProgress().SetValue(0);
    engine::World::Get().Destroy(panel);
    world.Frames(1);
    ASSERT_TRUE(OpenWin());
    EXPECT_FLOAT_EQ(gift->Step(), Settings()._giftProgressDelta);
}

TEST_F(GiftBarTest, RefusingForgetsTheOfferedSkinAndNeverOffersItFirstAgain) {
    OwnAllBut({"3", "5"});
    Saves::GiftProgress().SetValue(100);
    ASSERT_TRUE(OpenWin());
    ASSERT_TRUE(gift->Skin());
    const std::string refused = gift->Skin()->Id();
    int restarts = 0;
    auto token = GameEvents::OnRestartGame.Listen([&] { ++restarts; });
    Press("GiftBar/Offer/Refuse");
    Press("GiftBar/Offer/Refuse");
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(Saves::GiftLastId().Value(), refused);
    EXPECT_EQ(Saves::GiftSkinId().Value(), "");
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 0);
    EXPECT_TRUE(StoreGifts::IsLocked(*gift->Skin())) << "refused, not given";
    engine::World::Get().Destroy(panel);
    world.Frames(1);
    ASSERT_TRUE(OpenWin());
    ASSERT_TRUE(gift->Skin());
    EXPECT_NE(gift->Skin()->Id(), refused);
}

// The refused skin sorts behind every other locked one; the offered one stays while locked.
TEST(GiftChoice, ARandomLockedSkinTheRefusedOneOnlyWhenNothingElseIsLeft) {
    test::GameTestWorld world;
    auto item = [](const char* id) {
        StoreGiftItem i;
        i._id = id;
        return i;
    };
    const std::vector<StoreGiftItem> items{item("Default"), item("1"), item("2"), item("3")};
    auto lockedOf = [](std::vector<std::string> ids) {
        return [ids](const StoreGiftItem& i) { return std::find(ids.begin(), ids.end(), i.Id()) != ids.end(); };
    };
    std::set<std::string> seen;
    for (int round = 0; round < 40; ++round) {
        auto gift = GiftPanelController::ChooseGift(items, "", "2", lockedOf({"1", "2", "3"}));
        ASSERT_TRUE(gift);
        EXPECT_NE(gift->Id(), "2");
        seen.insert(gift->Id());
        EXPECT_EQ(GiftPanelController::ChooseGift(items, "", "2", lockedOf({"2", "3"}))->Id(), "3");
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1", "3"})) << "random among the others";
    EXPECT_EQ(GiftPanelController::ChooseGift(items, "", "2", lockedOf({"2"}))->Id(), "2") << "the refused one, last";
    EXPECT_EQ(GiftPanelController::ChooseGift(items, "3", "", lockedOf({"1", "3"}))->Id(), "3") << "the offered one stays";
    const auto bought = GiftPanelController::ChooseGift(items, "3", "", lockedOf({"1"}));
    EXPECT_EQ(bought->Id(), "1") << "the offered one was bought meanwhile";
    EXPECT_FALSE(GiftPanelController::ChooseGift(items, "3", "2", lockedOf({})));
}

TEST_F(GiftBarTest, WithEverySkinOwnedTheBarHidesAndTheCoinsAreOfferedInstead) {
    OwnEverySkin();
    ASSERT_TRUE(OpenWin());
    EXPECT_FALSE(Shown("GiftBar"));
    EXPECT_TRUE(Shown("CoinsButton")) << "at once, with no fill to wait for";
    world.Seconds(2);
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 0) << "a hidden bar adds nothing";
    EXPECT_TRUE(Shown("ContinueButton"));
}

TEST_F(GiftBarTest, TheLoseScreenShowsWhereTheBarStandsAndAddsNothing) {
    Saves::GiftProgress().SetValue(40);
    panel = Open("panels/lose_panel.json");
    ASSERT_TRUE(panel);
    world.Seconds(2);
    EXPECT_EQ(TextOf(*panel, "GiftBar/Progress/Percent"), "40%");
    EXPECT_FLOAT_EQ(Saves::GiftProgress().Value(), 40);
    EXPECT_FALSE(Below(*panel, "GiftBar/Offer")->ActiveSelf());
}

}  // namespace
}  // namespace game::test_economy
