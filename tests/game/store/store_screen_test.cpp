// The store screen: cells built from the catalogue and the persisted records, selection frames,
// the buy button's roulette, the greyed button, the video button and the arrows.
#include "tests/game/store/store_fixture.h"

#include <set>

#include "engine/core/log.h"
#include "engine/platform/preferences.h"
#include "engine/services/ad_network.h"
#include "engine/services/services_system.h"
#include "engine/ui/canvas_group.h"
#include "game/store/store_catalog.h"
#include "game/store/store_events.h"
#include "game/store/store_portrait.h"
#include "engine/ui/image.h"
#include "support/game_services.h"

namespace game::store_test {
namespace {

// Page 0 sells for coins, page 1 for videos.
std::shared_ptr<StorePageSettings> TwoPages() {
    return Catalogue({{"Coins", {{0, 0, false}, {1, 50}, {2, 30}, {3, 200}}},
                      {"Video", {{4, 0, true, 2}, {5, 0, true, 3, true}}}});
}

TEST_F(StoreScreenTest, CellsShowTheirLockOrFrameFromThePersistedRecords) {
    Open(TwoPages());
    ASSERT_EQ(controller->StoreItems().size(), 6u);
    // Nothing chosen yet: she wears skin 0, whose cell is framed and unlocked.
    EXPECT_EQ(Framed(), std::vector<int>{0});
    EXPECT_FALSE(Shows(0, "Locked"));
    EXPECT_TRUE(Shows(1, "Locked"));
    EXPECT_EQ(CellEntity(1).GetTransform().Find("Locked/Price")->GetEntity().GetComponent<engine::Text>()->text,
              "<sprite name=\"coin\">50");
    // Video items show the video lock, whatever their sale flag says, and are never for sale.
    Snap().MoveToIndex(1);
    world.Frames(1);
    EXPECT_TRUE(Shows(5, "LockedVideo"));
    EXPECT_FALSE(Shows(5, "Locked"));
    EXPECT_FALSE(StoreCatalog::IsForSale(*Cell(5)->Settings()));
    EXPECT_EQ(controller->GetLockedStoreItems().size(), 3u);  // 1, 2 and 3
}

TEST_F(StoreScreenTest, EveryCellOfTheGamesCatalogueShowsHerInItsSkin) {
    Open(StoreCatalog::Game().Settings());
    ASSERT_EQ(controller->StoreItems().size(), StoreCatalog::Game().Items().size());
    world.Frames(static_cast<int>(controller->StoreItems().size()));  // at most one new portrait a frame
    for (IStoreItem* cell : controller->StoreItems()) {
        auto* image = CellEntity(std::stoi(cell->Settings()->Id())).GetTransform().Find("Portrait")->GetEntity().GetComponent<engine::Image>();
        EXPECT_EQ(image->texture, StorePortraits::Of(StoreCatalog::ConfigOf(*cell->Settings()))) << cell->Settings()->Id();
    }
}

TEST_F(StoreScreenTest, ClickingAnOwnedCellMovesTheFrameOnceAndALockedCellChangesNothing) {
    Saves::StoreItem(*TwoPages()->StorePages()[0].Items()[2]).SetIsLocked(false);  // skin 2 owned
    Open(TwoPages());
    // The worn default's cell, once it knows its item, writes its id: the default made explicit.
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "0");
    int changes = 0;
    Saves::SelectedStoreItem().OnChanged.Subscribe([&](const std::string&) { ++changes; });

    Click(CellEntity(1));  // locked
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "0");
    EXPECT_EQ(Framed(), std::vector<int>{0});
    EXPECT_EQ(changes, 0);

    Click(CellEntity(2));
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "2");
    EXPECT_EQ(Framed(), std::vector<int>{2});
    EXPECT_EQ(changes, 1);

    Click(CellEntity(0));
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "0");
    EXPECT_EQ(Framed(), std::vector<int>{0});
    EXPECT_EQ(changes, 2);
    Reopen();  // the frame comes back with the cells
    EXPECT_EQ(Framed(), std::vector<int>{0});
    EXPECT_EQ(changes, 2);

    // A click naming no cell says so and changes nothing.
    controller->SelectItem("99");
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "0");
}

TEST_F(StoreScreenTest, ReopeningAfterAnUnlockElsewhereShowsTheCellUnlocked) {
    Open(TwoPages());
    EXPECT_TRUE(Shows(3, "Locked"));
    StoreCatalog::Unlock(*Cell(3)->Settings());  // a gift, while the store is open
    EXPECT_TRUE(Shows(3, "Locked"));            // the cell shows what it was built with
    Reopen();
    EXPECT_FALSE(Shows(3, "Locked"));
    EXPECT_EQ(controller->StoreItems().size(), 6u);  // rebuilt, not added to
    EXPECT_EQ(Content().GetTransform().ChildCount(), 2u);
}

TEST_F(StoreScreenTest, TheRouletteLightsEveryAffordableSkinOfThePageAndUnlocksTheCheapest) {
    Saves::SoftCurrency().SetValue(100);
    Open(TwoPages());
    ASSERT_TRUE(Child("BuyButton")->ActiveSelf());
    EXPECT_EQ(Buy().MinPrice(), 30);
    int unlocked = 0;
    StoreEvents::OnItemUnlocked.Subscribe([&] { ++unlocked; });

    Click(*Child("BuyButton"));
    ASSERT_TRUE(Buy().IsRouletteRunning());
    Buy().OnClick();  // a second click while it runs starts nothing
    world.Frames(1);
    EXPECT_TRUE(Shows(1, "HighLight") || Shows(2, "HighLight"));
    world.Seconds(2);
    EXPECT_FALSE(Buy().IsRouletteRunning());

    // Both affordable skins lit (200 is beyond the balance, 0 is owned), then the cheaper one again.
    const std::vector<std::string>& ids = Buy().LastRoulette();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_TRUE((ids[0] == "1" && ids[1] == "2") || (ids[0] == "2" && ids[1] == "1"));
    EXPECT_EQ(ids[2], "2");

    EXPECT_EQ(unlocked, 1);
    EXPECT_FALSE(Cell(2)->IsLocked());
    EXPECT_TRUE(Cell(1)->IsLocked());
    EXPECT_EQ(Saves::SoftCurrency().Value(), 70);
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "2");
    EXPECT_EQ(Framed(), std::vector<int>{2});
    EXPECT_FALSE(Shows(2, "Locked"));
    EXPECT_TRUE(Shows(2, "UnlockEffect"));
    EXPECT_EQ(Buy().MinPrice(), 50);  // the button moved on to what is left
}

TEST_F(StoreScreenTest, TheShuffleOrdersTheRouletteDifferentlyFromRunToRun) {
    std::set<std::string> firsts;
    for (int run = 0; run < 12 && firsts.size() < 2; ++run) {
        Saves::SoftCurrency().SetValue(1000);
        for (int id : {1, 2}) Saves::StoreItem(std::to_string(id), true, 0).SetIsLocked(true);
        Open(TwoPages());
        Buy().OnClick();
        world.Seconds(2);
        firsts.insert(Buy().LastRoulette().front());
        engine::Destroy(store);
        world.Frames(1);
    }
    EXPECT_EQ(firsts.size(), 2u);
}

TEST_F(StoreScreenTest, ClosingTheStoreStopsTheRouletteBeforeItUnlocks) {
    Saves::SoftCurrency().SetValue(100);
    Open(TwoPages());
    Buy().OnClick();
    world.Seconds(0.3f);
    store->SetActive(false);
    world.Seconds(2);
    EXPECT_TRUE(StoreCatalog::IsLocked(*TwoPages()->StorePages()[0].Items()[2]));
    EXPECT_EQ(Saves::SoftCurrency().Value(), 100);
}

TEST_F(StoreScreenTest, TheBuyButtonIsGreyedBelowEveryPriceAndComesBackOnEarning) {
    Saves::SoftCurrency().SetValue(20);
    Open(TwoPages());
    auto* button = Child("BuyButton")->GetComponent<engine::Button>();
    auto* price = Child("BuyButton/Price")->GetComponent<engine::Text>();
    EXPECT_TRUE(Child("BuyButton")->ActiveSelf());
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_NE(price->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_FALSE(Child("BuyButton/Shine")->ActiveSelf());
    Click(*Child("BuyButton"));
    EXPECT_FALSE(Buy().IsRouletteRunning());

    Saves::SoftCurrency().Add(10);  // 30: the cheapest
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(price->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_TRUE(Child("BuyButton/Shine")->ActiveSelf());
    Click(*Child("BuyButton"));
    EXPECT_TRUE(Buy().IsRouletteRunning());
}

TEST_F(StoreScreenTest, TheBuyButtonBelongsToCoinPagesWithSomethingForSale) {
    Saves::SoftCurrency().SetValue(1000);
    Open(Catalogue({{"Coins", {{0, 0, false}, {1, 0, false}}}, {"Coins", {{2, 40}}}, {"Video", {{3, 0, true, 2}}}}));
    // Everything of page 0 is owned: the button hides itself.
    EXPECT_FALSE(Child("BuyButton")->ActiveSelf());
    Snap().MoveToIndex(1);
    EXPECT_TRUE(Child("BuyButton")->ActiveSelf());
    EXPECT_FALSE(Child("VideoHint")->ActiveSelf());
    Snap().MoveToIndex(2);
    EXPECT_FALSE(Child("BuyButton")->ActiveSelf());
    EXPECT_TRUE(Child("VideoHint")->ActiveSelf());
    // A page index beyond the catalogue shows the last page's objects.
    controller->UpdatePageIndex(7);
    EXPECT_TRUE(Child("VideoHint")->ActiveSelf());
}

TEST_F(StoreScreenTest, ASkinOfTwoVideosCountsEachRewardAndUnlocksAtTheSecond) {
    test::QuickAds quick({});
    Saves::PrivacyPolicy().SetValue(1);
    test::PlaceAds(world.World());
    Open(TwoPages());
    world.Seconds(0.5f);  // the network starts and loads a video
    Snap().MoveToIndex(1);
    world.Frames(1);
    engine::Entity& button = CellEntity(4).GetTransform().Find("LockedVideo/VideoButton")->GetEntity();
    auto* count = button.GetTransform().Find("Count")->GetEntity().GetComponent<engine::Text>();
    EXPECT_EQ(count->text, "0/2");
    int asked = 0, rewarded = 0, unlocked = 0;
    StoreEvents::OnShowRewarded.Subscribe([&] { ++asked; });
    StoreEvents::OnRewardedComplete.Subscribe([&] { ++rewarded; });
    StoreEvents::OnItemUnlocked.Subscribe([&] { ++unlocked; });

    Click(button);
    EXPECT_EQ(asked, 1);
    ASSERT_NE(engine::Services::Ads()->CurrentScreen(), nullptr);
    EXPECT_EQ(engine::Services::Ads()->CurrentScreen()->placement, "");
    EXPECT_EQ(rewarded, 0);  // nothing before the video has been watched
    ASSERT_TRUE(test::WatchAdvert(world));
    EXPECT_EQ(count->text, "1/2");
    EXPECT_EQ(rewarded, 1);
    EXPECT_TRUE(Cell(4)->IsLocked());
    EXPECT_TRUE(Shows(4, "LockedVideo"));

    Click(button);
    ASSERT_TRUE(test::WatchAdvert(world));
    EXPECT_EQ(rewarded, 2);
    EXPECT_EQ(unlocked, 1);
    EXPECT_FALSE(Cell(4)->IsLocked());
    EXPECT_FALSE(Shows(4, "LockedVideo"));
    EXPECT_EQ(Saves::StoreItem(*Cell(4)->Settings()).GetVideoCount(), 2);
    // Watched videos are on disk at once.
    engine::Preferences reread;
    ASSERT_TRUE(reread.Load(world.DataDir()));
    EXPECT_EQ(reread.GetInt("4VideoAdsCount"), 2);
    EXPECT_EQ(reread.GetInt("4Locked"), 0);
}

TEST_F(StoreScreenTest, WithoutAnAdComponentTheVideoButtonsGrantAtOnce) {
    Saves::SoftCurrency().SetValue(5);
    Open(TwoPages());
    Snap().MoveToIndex(1);
    world.Frames(1);
    Click(CellEntity(4).GetTransform().Find("LockedVideo/VideoButton")->GetEntity());
    EXPECT_EQ(Saves::StoreItem(*Cell(4)->Settings()).GetVideoCount(), 1);
    Click(*Child("CoinsForVideo"));
    EXPECT_EQ(Saves::SoftCurrency().Value(), 5 + 150);
    EXPECT_EQ(Child("CoinsForVideo/Amount")->GetComponent<engine::Text>()->text, "+150");
}

}  // namespace
}  // namespace game::store_test
