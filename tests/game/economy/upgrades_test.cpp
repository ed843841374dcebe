// The upgrade cards of the start screen as authored: their prices, a purchase with coins and one
// paid by an advert, the coordinator's states and its advert offer, the distance preview, and the
// income upgrade's share of a win.
#include <gtest/gtest.h>

#include <climits>

#include "economy_fixture.h"
#include "engine/ui/button.h"
#include "game/core/saves/data_provider.h"
#include "game/economy/upgrade_buttons.h"
#include "game/growth/pumping_manager.h"
#include "support/analytics_events.h"

namespace game::test_economy {
namespace {

TEST(UpgradePrices, StartPriceAndAStepPerLevelAbove1) {
    struct Case { int start, step, level, price; };
    for (const Case& c : std::initializer_list<Case>{{100, 50, 1, 100}, {100, 50, 2, 150}, {100, 50, 10, 550},
                                                     {150, 75, 1, 150}, {150, 75, 3, 300}, {0, 0, 7, 0},
                                                     {INT_MAX, 50, 3, INT_MAX}, {100, INT_MAX, INT_MAX, INT_MAX}})
        EXPECT_EQ(UpgradePrice(c.start, c.step, c.level), c.price) << c.start << " + " << c.step << " x (" << c.level << " - 1)";
}

// Which of the first two buttons is offered for an advert: the disabled one, the dearer one when
// both are (the second on a tie), none once an upgrade was paid by an advert in this level.
TEST(AdvertOffer, TheDisabledOrTheDearerOfTheFirstTwo) {
    struct Case { bool firstDisabled, secondDisabled; int firstCost, secondCost; bool didUpgrade; int offer; };
    for (const Case& c : std::initializer_list<Case>{{true, true, 100, 150, false, 1},
                                                     {true, true, 150, 100, false, 0},
                                                     {true, true, 100, 100, false, 1},
                                                     {true, false, 100, 150, false, 0},
                                                     {false, true, 100, 150, false, 1},
                                                     {false, false, 100, 150, false, -1},
                                                     {true, true, 100, 150, true, -1},
                                                     {true, false, 100, 150, true, -1}})
        EXPECT_EQ(PumpingManager::ChooseAdsOffer(c.firstDisabled, c.secondDisabled, c.firstCost, c.secondCost, c.didUpgrade),
                  c.offer)
            << c.firstDisabled << c.secondDisabled << " " << c.firstCost << "/" << c.secondCost << " " << c.didUpgrade;
}

TEST(DistancePreview, TheFirstTileBehindTheOpenStretchOrMax) {
    const GameSettings s;  // unlock 5, 3 per level, 96 tiles, 0.2 per tile
    struct Case { int level; const char* text; };
    for (const Case& c : std::initializer_list<Case>{{1, "X1.8"}, {2, "X2.4"}, {3, "X3.0"}, {31, "X19.8"}, {32, "MAX"},
                                                     {INT_MAX, "MAX"}})
        EXPECT_EQ(UpgradeFinishWell::PreviewText(s, c.level), c.text) << "level " << c.level;
    GameSettings oneTile;
    oneTile._throughTheAmount = 1;
    oneTile._maxSectorFinish = 5;
    EXPECT_EQ(UpgradeFinishWell::PreviewText(oneTile, 2), "X2.0") << "k = 5 is the last tile still on the road";
    EXPECT_EQ(UpgradeFinishWell::PreviewText(oneTile, 3), "MAX");
}

class UpgradeCardsTest : public EconomyTest {
protected:
    void SetUp() override {
        panel = Open("economy/upgrade_panel.json");
        ASSERT_TRUE(panel);
        world.Frames(1);
        manager = panel->GetComponent<PumpingManager>();
    }
    UpgradeButton& Card(const std::string& name) { return *Below(*panel, name)->GetComponent<UpgradeButton>(); }
    std::vector<std::string> States() {
        std::vector<std::string> states;
        for (const char* name : {"Damage", "Income", "Distance"}) {
            const int s = Card(name).State();
            states.push_back(s == IButtonUpgrade::STATE_NORMAL ? "Normal" : s == IButtonUpgrade::STATE_ADS ? "Ads" : "Disabled");
        }
        return states;
    }
    // A tap on the card's face, or on its advert bar.
    void Tap(const std::string& name) { Below(*panel, name)->GetComponent<engine::Button>()->Press(); }
    void TapAdvert(const std::string& name) { Below(*panel, name + "/Ads")->GetComponent<engine::Button>()->Press(); }

    engine::Entity* panel = nullptr;
    PumpingManager* manager = nullptr;
};

TEST_F(UpgradeCardsTest, AFreshPlayerSeesEveryCardDisabledAndTheDearerOfTheFirstTwoOfferedForAnAdvert) {
    EXPECT_EQ(Saves::SoftCurrency().Value(), 0);
    ASSERT_EQ(manager->Buttons().size(), 3u);
    // Damage and income both cost their start price: the second gets the offer.
    EXPECT_EQ(States(), (std::vector<std::string>{"Disabled", "Ads", "Disabled"}));
    EXPECT_TRUE(Below(*panel, "Income/Ads")->ActiveSelf());
    EXPECT_FALSE(Below(*panel, "Income/Normal")->ActiveSelf());
    EXPECT_TRUE(Below(*panel, "Damage/Disabled")->ActiveSelf());
    EXPECT_FALSE(Below(*panel, "Damage")->GetComponent<engine::Button>()->interactable);
    EXPECT_EQ(TextOf(*panel, "Damage/Disabled/Price"), std::to_string(Settings()._startCostUpgrade));
    EXPECT_EQ(TextOf(*panel, "Distance/Disabled/Price"), std::to_string(Settings()._startSecondCostUpgrade));
    EXPECT_EQ(TextOf(*panel, "Distance/Preview"), "X1.8");

    // Enough for every card: all normal, no offer.
    Saves::SoftCurrency().SetValue(1000);
    EXPECT_EQ(States(), (std::vector<std::string>{"Normal", "Normal", "Normal"}));
    // Enough for the first two only.
    Saves::SoftCurrency().SetValue(Settings()._startCostUpgrade);
    EXPECT_EQ(States(), (std::vector<std::string>{"Normal", "Normal", "Disabled"}));
    // A dearer damage card takes the offer from income.
    Saves::LevelUpgradeHumans().SetValue(3);
    Saves::SoftCurrency().SetValue(0);
    EXPECT_EQ(States(), (std::vector<std::string>{"Ads", "Disabled", "Disabled"}));
}

TEST_F(UpgradeCardsTest, BuyingWithCoinsPaysThePriceOfTheLevelBeforeAndRaisesIt) {
    auto* analytics = test::PlaceAnalytics(world.World());
    world.Frames(2);
    ASSERT_EQ(Settings()._startCostUpgrade, 100);
    ASSERT_EQ(Settings()._coeffUpgradeCost, 50);
    Saves::SoftCurrency().SetValue(120);
    ASSERT_EQ(Card("Damage").State(), IButtonUpgrade::STATE_NORMAL);
    Tap("Damage");
    EXPECT_EQ(Saves::SoftCurrency().Value(), 20);
    EXPECT_EQ(Saves::LevelUpgradeHumans().Value(), 2);
    EXPECT_EQ(TextOf(*panel, "Damage/Level/Number"), "2");
    EXPECT_EQ(TextOf(*panel, "Damage/Disabled/Price"), "150");
    // Unaffordable now and the dearer of the first two: offered for an advert (a coin purchase does
    // not use up the level's offer).
    EXPECT_EQ(Card("Damage").State(), IButtonUpgrade::STATE_ADS);
    EXPECT_EQ(Saves::DidUpgradeThisLevel().Value(), 0);
    // Its face takes no tap in that state.
    Tap("Damage");
    EXPECT_EQ(Saves::SoftCurrency().Value(), 20);
    EXPECT_EQ(Saves::LevelUpgradeHumans().Value(), 2);

    // The distance card also moves its preview on.
    Saves::SoftCurrency().SetValue(150);
    Tap("Distance");
    EXPECT_EQ(Saves::SoftCurrency().Value(), 0);
    EXPECT_EQ(Saves::LevelUpgradeWells().Value(), 2);
    EXPECT_EQ(TextOf(*panel, "Distance/Preview"), "X2.4");

    ASSERT_TRUE(analytics);
    std::vector<std::string> upgrades;
    for (const auto& e : test::LoggedEvents())
        if (e.value("name", "") == "升级")
            upgrades.push_back(e["params"]["skill_name"].get<std::string>() + " " +
                               e["params"]["skill_pay_type"].get<std::string>() + " " +
                               std::to_string(e["params"]["skill_level_number"].get<int>()));
    EXPECT_EQ(upgrades, (std::vector<std::string>{"damage coins 2", "distance coins 2"}));
}

TEST_F(UpgradeCardsTest, OneUpgradePerLevelIsPaidByAnAdvertAndTheOfferReturnsWithTheNextLevel) {
    ASSERT_EQ(Card("Income").State(), IButtonUpgrade::STATE_ADS);
    TapAdvert("Income");  // no ad service: the reward comes at once
    EXPECT_EQ(Saves::LevelUpgradeIncome().Value(), 2);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 0) << "nothing is paid in coins";
    EXPECT_EQ(Saves::DidUpgradeThisLevel().Value(), 1);
    EXPECT_EQ(States(), (std::vector<std::string>{"Disabled", "Disabled", "Disabled"})) << "no second offer this level";
    Saves::SoftCurrency().SetValue(5);
    EXPECT_EQ(States(), (std::vector<std::string>{"Disabled", "Disabled", "Disabled"}));

    // The next level: the start screen comes up afresh and offers again, the dearer card now.
    Saves::LevelComplete().Add(1);
    EXPECT_EQ(Saves::DidUpgradeThisLevel().Value(), 0);
    engine::World::Get().Destroy(panel);
    world.Frames(1);
    panel = Open("economy/upgrade_panel.json");
    world.Frames(1);
    EXPECT_EQ(States(), (std::vector<std::string>{"Disabled", "Ads", "Disabled"})) << "income costs 150 now, damage 100";
    EXPECT_EQ(TextOf(*panel, "Income/Level/Number"), "2");
}

TEST(IncomeUpgrade, AddsItsPercentageOfTheRewardForEveryLevelAbove1) {
    test::GameTestWorld world;  // no settings manager: the record's default of 5 % per level
    struct Case { int level, money, coins; float exact; };
    for (const Case& c : std::initializer_list<Case>{{1, 90, 90, 90}, {2, 90, 94, 94.5f}, {3, 100, 110, 110},
                                                     {3, 99, 108, 108.9f}, {21, 50, 100, 100}, {5, 0, 0, 0}}) {
        Saves::LevelUpgradeIncome().SetValue(c.level);
        EXPECT_EQ(UpgradeIncome::ApplayUpgradeIncome(c.money), c.coins) << c.level << " " << c.money;
        EXPECT_FLOAT_EQ(UpgradeIncome::ApplayUpgradeIncome(float(c.money)), c.exact) << c.level << " " << c.money;
    }
    Saves::LevelUpgradeIncome().SetValue(3);
    EXPECT_EQ(UpgradeIncome::ApplayUpgradeIncome(INT_MAX), INT_MAX) << "a huge reward saturates";
}

TEST_F(EconomyTest, TheWinScreenPaysTheIncomeUpgradesShare) {
    Saves::LevelUpgradeIncome().SetValue(3);  // +10 %
    engine::Entity* panel = Open("panels/win_panel.json", std::make_shared<DataProvider>(40));
    ASSERT_TRUE(panel);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 99) << "(40 + the finish base 50) x 1.1, whole coins";
}

}  // namespace
}  // namespace game::test_economy
