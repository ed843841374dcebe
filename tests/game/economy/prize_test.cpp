// The prize screen as authored: what the suitcases hold, the free first pick and the swap that keeps
// the best reward from the first two, the diamond prize when no skin is left, and the keys.
#include <gtest/gtest.h>

#include <set>

#include "economy_fixture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/core/game_events.h"
#include "game/economy/prize_screen.h"

namespace game::test_economy {
namespace {

TEST(PrizeCoins, AMultipleOf10InTheRangeWithItsUpperEndLeftOut) {
    test::GameTestWorld world;
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
        const int coins = PrizeItemCoins::RollCoins({150, 450});
        ASSERT_EQ(coins % 10, 0) << coins;
        ASSERT_GE(coins, 150);
        ASSERT_LE(coins, 440);
        seen.insert(coins);
    }
    EXPECT_EQ(seen.size(), 30u) << "150, 160, ..., 440";
    EXPECT_EQ(PrizeItemCoins::RollCoins({155, 156}), 150) << "rounded down";
}

TEST(PrizePick, TheBestRewardOpensOnlyOnTheThirdPickUnlessASkinOutranksIt) {
    struct Case { int iteration, cost; bool best, hasSkin, opens; };
    for (const Case& c : std::initializer_list<Case>{{0, 300, false, true, true},  {1, 300, false, false, true},
                                                     {0, 1300, true, true, false}, {1, 500, true, false, false},
                                                     {0, 500, true, true, true},   {0, 501, false, false, false},
                                                     {2, 1300, true, true, true},  {2, 500, true, false, true}})
        EXPECT_EQ(ScreenPrizeManager::OpensItself(c.iteration, c.cost, c.best, c.hasSkin), c.opens)
            << "pick " << c.iteration << " cost " << c.cost << " best " << c.best << " skin " << c.hasSkin;
}

TEST(PrizeBestReward, TheFirstLockedSkinThatIsNotTheGiftButNeverTheStartingOne) {
    auto item = [](const char* id) {
        StoreGiftItem i;
        i._id = id;
        return i;
    };
    const std::vector<StoreGiftItem> items{item("Default"), item("1"), item("2")};
    auto lockedOf = [](std::vector<std::string> ids) {
        return [ids](const StoreGiftItem& i) { return std::find(ids.begin(), ids.end(), i.Id()) != ids.end(); };
    };
    EXPECT_EQ(ScreenPrizeManager::BestReward(items, "", lockedOf({"1", "2"}))->Id(), "1");
    EXPECT_EQ(ScreenPrizeManager::BestReward(items, "1", lockedOf({"1", "2"}))->Id(), "2") << "the gift stays the gift's";
    EXPECT_FALSE(ScreenPrizeManager::BestReward(items, "1", lockedOf({"1"})));
    EXPECT_FALSE(ScreenPrizeManager::BestReward(items, "", lockedOf({"Default", "2"}))) << "the first item is no prize";
    EXPECT_FALSE(ScreenPrizeManager::BestReward(items, "", lockedOf({})));
}

class PrizeScreenTest : public EconomyTest {
protected:
    void OpenScreen() {
        panel = Open("panels/prize.json");
        ASSERT_TRUE(panel);
        screen = panel->GetComponent<ScreenPrizeManager>();
        token = GameEvents::OpenSuitCase.Listen([this](int n) { opened.push_back(n); });
        world.Seconds(1);  // the suitcases come in one by one
    }
    BasePrizeItem* Suitcase(int i) { return Below(*panel, "Suitcases/Suitcase_" + std::to_string(i))->GetComponent<BasePrizeItem>(); }
    void Pick(int i) { Below(*panel, "Suitcases/Suitcase_" + std::to_string(i) + "/Main/Root/Control")->GetComponent<engine::Button>()->Press(); }
    bool Shown(const std::string& path) { return Below(*panel, path)->ActiveInHierarchy(); }
    float KeyAlpha(int i) { return Below(*panel, "Keys/Key_" + std::to_string(i))->GetComponent<engine::Image>()->color.a; }

    engine::Entity* panel = nullptr;
    ScreenPrizeManager* screen = nullptr;
    std::vector<int> opened;
    engine::Subscription token;
};

// Three keys for three suitcases; the skin waits in the third and cannot be had before the third
// pick: picked first, it trades places with another suitcase, which opens instead.
TEST_F(PrizeScreenTest, TheSkinIsTheThirdPrizeAndAFirstPickOfItOpensAnotherSuitcase) {
    // The two cheapest skins (500 coins at most) would open like ordinary suitcases.
    for (const char* cheap : {"1", "2"}) StoreGifts::Unlock(*StoreGifts::Find(StoreGifts::Items(), cheap));
    OpenScreen();
    ASSERT_EQ(screen->ChestItems().size(), 3u);
    EXPECT_TRUE(screen->HasSkin());
    EXPECT_EQ(Suitcase(0)->Id(), "Coin") << "the meta-game is not open yet: coins";
    EXPECT_EQ(Suitcase(1)->Id(), "Coin");
    EXPECT_EQ(Suitcase(2)->Id(), "3") << "the first locked skin of the catalogue";
    EXPECT_TRUE(Suitcase(2)->IsBestReward());
    EXPECT_TRUE(Shown("BestPrize/Picture"));
    EXPECT_FALSE(Shown("BestPrize/Diamond"));
    EXPECT_FALSE(Shown("NoThanksButton"));
    EXPECT_FALSE(Shown("ContinueButton"));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shown("Suitcases/Suitcase_" + std::to_string(i) + "/Main/Root/Control/Key"));

    const int balance = Saves::SoftCurrency().Value();
    const int skinPlace = Suitcase(2)->GetTransform().GetSiblingIndex();
    const int firstPlace = Suitcase(0)->GetTransform().GetSiblingIndex();
    Pick(2);
    EXPECT_TRUE(Suitcase(2)->IsLocked()) << "the skin stays shut";
    EXPECT_FALSE(Suitcase(0)->IsLocked()) << "the first other closed suitcase opens in its place";
    EXPECT_EQ(Suitcase(0)->GetTransform().GetSiblingIndex(), skinPlace);
    EXPECT_EQ(Suitcase(2)->GetTransform().GetSiblingIndex(), firstPlace);
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance + Suitcase(0)->Cost());
    EXPECT_TRUE(Shown("Suitcases/Suitcase_0/Main/Root/Checker"));
    EXPECT_FALSE(Shown("Suitcases/Suitcase_0/Main/Root/Control"));
    EXPECT_FALSE(Shown("Suitcases/Suitcase_1/Main/Root/Control/Key")) << "later picks need an advert";
    EXPECT_EQ(opened, std::vector<int>{1});
    EXPECT_LT(KeyAlpha(0), 1);
    EXPECT_FLOAT_EQ(KeyAlpha(1), 1);
    world.Seconds(1.6f);
    EXPECT_TRUE(Shown("NoThanksButton")) << "the refusal comes a moment after the first pick";

    // The second pick (no ad service here: at once) still cannot be the skin.
    Pick(2);
    EXPECT_TRUE(Suitcase(2)->IsLocked());
    EXPECT_FALSE(Suitcase(1)->IsLocked());
    // The third key opens it: the skin is unlocked and worn.
    Pick(2);
    EXPECT_FALSE(Suitcase(2)->IsLocked());
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "3");
    EXPECT_FALSE(StoreGifts::IsLocked(*StoreGifts::Find(StoreGifts::Items(), "3")));
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance + Suitcase(0)->Cost() + Suitcase(1)->Cost());
    EXPECT_EQ(opened, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Shown("NoThanksButton"));
    EXPECT_TRUE(Shown("ContinueButton"));
    for (int i = 0; i < 3; ++i) EXPECT_LT(KeyAlpha(i), 1);
}

// No skin left to win (or only the starting one): the best reward is the diamond prize, which the
// first two picks cannot open either, and which pays its number in coins.
TEST_F(PrizeScreenTest, WithNoSkinToWinTheThirdSuitcaseIsTheDiamondPrize) {
    OwnAllBut({"0"});
    OpenScreen();
    EXPECT_FALSE(screen->HasSkin());
    ASSERT_EQ(Suitcase(2)->Id(), "Diamond");
    EXPECT_FALSE(Shown("BestPrize/Picture"));
    EXPECT_TRUE(Shown("BestPrize/Diamond"));
    const int diamond = Suitcase(2)->Cost();
    EXPECT_GT(diamond, 0);
    Pick(2);
    EXPECT_TRUE(Suitcase(2)->IsLocked());
    Pick(2);
    EXPECT_TRUE(Suitcase(2)->IsLocked());
    const int balance = Saves::SoftCurrency().Value();
    Pick(2);
    EXPECT_FALSE(Suitcase(2)->IsLocked());
    EXPECT_EQ(Saves::SoftCurrency().Value(), balance + diamond);
    EXPECT_EQ(TextOf(*panel, "Suitcases/Suitcase_2/Main/Root/Prize/Amount"), std::to_string(diamond));
}

TEST_F(PrizeScreenTest, OnceTheMetaGameIsOpenTheFirstTwoMayHoldTheDiamondPrize) {
    Saves::OpenLocation().SetValue(1);
    std::multiset<std::string> kinds;
    for (int round = 0; round < 12; ++round) {
        OpenScreen();
        for (int i = 0; i < 2; ++i) kinds.insert(Suitcase(i)->Id());
        engine::World::Get().Destroy(panel);
        world.Frames(1);
    }
    EXPECT_GT(kinds.count("Diamond"), 0u);
    EXPECT_GT(kinds.count("Coin"), 0u);
}

}  // namespace
}  // namespace game::test_economy
