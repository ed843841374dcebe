// When adverts come: the win moments under the before/after-win switch, the rewarded placements
// and their fallbacks, and the banner strip, its house banner and its load counts, in the real game.
#include <gtest/gtest.h>

#include "engine/core/pause.h"
#include "engine/ui/button.h"
#include "game/services/ad_mediation_adapter.h"
#include "game/services/ad_placements.h"
#include "game/services/advertising.h"
#include "game/services/advertising_adapter.h"
#include "game/services/banner.h"
#include "tests/game/services/fake_browser.h"
#include "tests/game/services/services_fixture.h"

namespace game::services_test {
namespace {

using Moment = WinInterstitialMoment;

// One of the house banner's pictures, shown or not.
engine::Entity& Picture(const BannerController& house, const char* name) {
    // Searches below the banner's own transform because the world's lookup does not return hidden
    // entities, and the tests need the picture in both states.
    engine::Transform* t = house.GetTransform().Find(name);
    EXPECT_NE(t, nullptr) << name;
    return t->GetEntity();
}

// Tests the plain mapping, which needs no world. Each moment has a placement on exactly one side
// of the switch, so one win cannot be given the same moment's advert twice.
TEST(AdPlacementsTest, EachWinMomentHasItsPlacementUnderOneSideOfTheSwitch) {
    struct Case {
        Moment moment;
        const char* beforeWin;  // the placement with the switch on
        const char* afterWin;   // and off
    };
    for (const Case& c : {Case{Moment::RegularFinish, "int_win", ""}, Case{Moment::FightWon, "int_win", ""},
                          Case{Moment::WinPanelClosed, "", "int_win"}, Case{Moment::GiftRefused, "", "int_win"},
                          Case{Moment::BossWinPanelClosed, "", "complete_show_interstitial"}}) {
        SCOPED_TRACE(engine::EnumName(c.moment));
        // An empty result means that no interstitial belongs to this moment under this setting.
        EXPECT_EQ(AdPlacements::WinInterstitialPlacement(c.moment, true), c.beforeWin);
        EXPECT_EQ(AdPlacements::WinInterstitialPlacement(c.moment, false), c.afterWin);
    }
}

// Checks the names as text, since the network and the analytics receive them exactly like this.
TEST(AdPlacementsTest, RewardedPlacementNames) {
    EXPECT_EQ(AdPlacements::BonusCoinsPlacement(5), "boss_get_5_coins");
    EXPECT_EQ(AdPlacements::UpgradePlacement("distance"), "skill_distance_upgrade");
    EXPECT_EQ(AdPlacements::UpgradePlacement("damage"), "skill_damage_upgrade");
    // Only the distance and damage skills have a placement of their own here; income falls to the
    // name "Empty".
    EXPECT_EQ(AdPlacements::UpgradePlacement("income"), "Empty");
    EXPECT_EQ(AdPlacements::BuildPlacement(PanelId::Location), "11");
    // The argument is the number of suitcases already opened, and the name is that of the next
    // one. With 1 opened the second comes, so prize_box2; 2 or more stay at prize_box3; 0 and
    // negative numbers give no placement, since the first is free.
    for (auto [opened, placement] : {std::pair{0, ""}, {-1, ""}, {1, "prize_box2"}, {2, "prize_box3"}, {7, "prize_box3"}})
        EXPECT_EQ(AdPlacements::SuitcasePlacement(opened), placement) << opened;
}

// The world has no ad component, so rewards that would need a video are given straight away and
// the game cannot get stuck waiting for one.
TEST(AdPlacementsTest, WithoutAnAdComponentEveryRewardIsPaidAtOnceExceptTheStoresVideo) {
    test::GameTestWorld world;
    int paid = 0;
    auto pay = [&] { ++paid; };
    AdPlacements::ShowRewarded(AdPlacements::GiftBox, pay);
    AdPlacements::ShowBonusCoins(3, false, pay);
    AdPlacements::ShowSuitcase(2, pay);
    AdPlacements::ShowBuildStep(PanelId::Location, pay);
    // No frame was stepped in between, so the four callbacks ran inside the calls themselves.
    EXPECT_EQ(paid, 4);
    AdPlacements::ShowStoreVideo(pay);
    EXPECT_EQ(paid, 4) << "the store's videos always need the ad component";
    // The same missing component means no interstitial and no available video, and both questions
    // answer false instead of failing.
    EXPECT_FALSE(AdPlacements::TryWinInterstitial(Moment::RegularFinish));
    EXPECT_FALSE(AdPlacements::RewardedAvailable());
}

// Boots the real game and waits for the ad network, so that each test starts with adverts loaded
// and the ad component in place.
class PlacementGameTest : public GameWithServices {
protected:
    void SetUp() override {
        ASSERT_TRUE(Boot());
        world.Seconds(0.5f);  // the network is started and has loaded
        ASSERT_NE(Advertising::Instance(), nullptr);
    }
    // Gives the advert now covering the game, or null when there is none.
    const engine::AdNetwork::Screen* Screen() { return Net().CurrentScreen(); }
};

// Runs through the rows in one session, so each advert has to be watched and its pause waited out
// before the next row can be judged.
TEST_F(PlacementGameTest, AWinMomentAsksForItsInterstitialOnlyWhenTheSwitchSelectsIt) {
    struct Case {
        const char* placementSwitch;
        Moment moment;
        const char* requested;  // "" when nothing is asked for
    };
    const Case cases[] = {
        {"int_before_win", Moment::RegularFinish, "int_win"},
        {"int_before_win", Moment::FightWon, "int_win"},
        {"int_before_win", Moment::WinPanelClosed, ""},
        {"int_before_win", Moment::BossWinPanelClosed, ""},
        {"after_win", Moment::RegularFinish, ""},
        {"after_win", Moment::WinPanelClosed, "int_win"},
        {"after_win", Moment::GiftRefused, "int_win"},
        {"after_win", Moment::BossWinPanelClosed, "complete_show_interstitial"},
    };
    Saves::LevelComplete().SetValue(5);  // past the first interstitial level
    auto* ads = static_cast<AdMediationAdapter*>(Advertising::Instance());
    // Without the shorter pause every row after the first advert would be refused by the timer,
    // and the switch would not be what is tested.
    ads->SetInterstitialTimer(1);  // a short pause after each one
    ads->StartInterstitialTimer();
    world.Seconds(1.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.placementSwitch) + " " + engine::EnumName(c.moment));
        Saves::InterstitialAdsPlacementBeforeWin().SetValue(c.placementSwitch);
        // A marker that no moment uses. If it is still there after the call, a refused moment has
        // left the last placement alone.
        AdvertisingAdapter::SetPlacement("none");
        const int shows = Net().ShowCount();
        // The first character of an empty text is 0, so this expects true exactly for the rows
        // that name a placement.
        EXPECT_EQ(AdPlacements::TryWinInterstitial(c.moment), *c.requested != 0);
        EXPECT_EQ(AdvertisingAdapter::Placement(), *c.requested ? c.requested : "none");
        // The count of shows is compared with its value before the call, because it keeps growing
        // over the rows.
        EXPECT_EQ(Net().ShowCount() - shows, *c.requested ? 1 : 0);
        if (Screen()) {
            EXPECT_EQ(Screen()->placement, c.requested);
            ASSERT_TRUE(test::WatchAdvert(world));
            // The authored pause after an interstitial, then the next one has loaded.
            world.Seconds(1.5f);
        }
    }
    // The switch is set back to the setting under which this very moment got its advert in the
    // first row, so the refusal can come only from the forced rewards.
    Saves::ForceRewardedAds().SetValue(1);
    Saves::InterstitialAdsPlacementBeforeWin().SetValue("int_before_win");
    EXPECT_FALSE(AdPlacements::TryWinInterstitial(Moment::RegularFinish)) << "no interstitial while forced";
}

// Passes the number of opened suitcases in directly and counts the callbacks, to see when each
// opening is granted.
TEST_F(PlacementGameTest, TheFirstSuitcaseIsFreeTheSecondAndLaterOnesNeedAVideo) {
    int opened = 0;
    // With none opened yet the callback runs inside the call and no advert appears.
    AdPlacements::ShowSuitcase(0, [&] { ++opened; });
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Screen(), nullptr);
    for (auto [count, placement] : {std::pair{1, "prize_box2"}, {2, "prize_box3"}}) {
        SCOPED_TRACE(count);
        AdPlacements::ShowSuitcase(count, [&] { ++opened; });
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(Screen()->placement, placement);
        EXPECT_EQ(AdvertisingAdapter::Placement(), placement);
        // Taken while the video is on screen. The count may rise by one only when the video has
        // been watched, so the opening is neither early nor doubled.
        const int before = opened;
        ASSERT_TRUE(test::WatchAdvert(world));
        EXPECT_EQ(opened, before + 1) << "opened after the video";
        world.Seconds(0.5f);  // the next video loads
    }
}

// The placement sent to the network and the last one kept for analytics are two separate values.
// This test shows two kinds of video that set the first and leave the second.
TEST_F(PlacementGameTest, BuildAndStoreVideosLeaveTheLastPlacementForAnalytics) {
    // Leaves "gift_box" as the last placement, the value that the two later videos must not
    // change.
    AdPlacements::ShowRewarded(AdPlacements::GiftBox, [] {});
    ASSERT_TRUE(test::WatchAdvert(world));
    world.Seconds(0.5f);
    int built = 0;
    AdPlacements::ShowBuildStep(PanelId::Location, [&] { ++built; });
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->placement, "11") << "the network gets the build step's own placement";
    ASSERT_TRUE(test::WatchAdvert(world));
    EXPECT_EQ(built, 1);
    world.Seconds(0.5f);
    int stars = 0;
    AdPlacements::ShowStoreVideo([&] { ++stars; });
    ASSERT_NE(Screen(), nullptr);
    // The store's video goes to the network without a name, yet it is still shown and paid.
    EXPECT_EQ(Screen()->placement, "");
    ASSERT_TRUE(test::WatchAdvert(world));
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(AdvertisingAdapter::Placement(), "gift_box");
    std::vector<std::string> places;
    for (const auto& e : test::LoggedEvents())
        if (e["name"] == "complete_show_rewarded") places.push_back(e["params"]["place"]);
    // Three videos with the network placements "gift_box", "11" and "" are all reported under
    // "gift_box", because the event takes the last placement kept and not the one the network was
    // given.
    EXPECT_EQ(places, (std::vector<std::string>{"gift_box", "gift_box", "gift_box"}));
}

TEST_F(PlacementGameTest, ForcedRewardsHideTheBannerStripAndDestroyTheNetworksBannerAtOnce) {
    // Both entities are looked up while they are visible and the pointers kept, because a lookup
    // by path would find nothing once they are hidden.
    engine::Entity* strip = world->Find("BannerArea/Strip");
    engine::Entity* white = world->Find("BannerArea/White");
    ASSERT_NE(strip, nullptr) << "the strip is shown with the level";
    ASSERT_NE(white, nullptr);
    ASSERT_TRUE(Net().Banner().has_value());
    // Writing the save is enough: the checks follow without a frame in between, so the banner has
    // to react to the change itself.
    Saves::ForceRewardedAds().SetValue(1);
    EXPECT_FALSE(strip->ActiveSelf());
    EXPECT_FALSE(white->ActiveSelf());
    EXPECT_FALSE(Net().Banner().has_value());
    // Taking the setting back shows the strip and its backing again, also at once.
    Saves::ForceRewardedAds().SetValue(0);
    EXPECT_TRUE(strip->ActiveSelf());
    EXPECT_TRUE(white->ActiveSelf());
}

// Follows the counter of loaded banners through four windows: one load, none, four loads, and two
// that are cut off by a pause.
TEST_F(PlacementGameTest, BannerLoadsAreReportedOncePerWindowAndWhenTheGameGoesToTheBackground) {
    // Shortens the window to 5 seconds, so each wait of 6 seconds below is sure to pass the end of
    // one.
    test::SetFields(*BannerStatus::Instance(), {{"_durationBanner", 5}});
    auto banners = [] {
        std::vector<std::string> out;
        for (const auto& e : test::LoggedEvents())
            if (e["name"] == "ad_banner_show") out.push_back(e["params"].dump());
        return out;
    };
    world.Seconds(6);  // closes the window the level's first banner fell in
    const auto first = banners();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], R"({"placement":"StartPanel_BOTTOM","count":1})");
    world.Seconds(6);
    EXPECT_EQ(banners().size(), 1u) << "a window without a load sends nothing";
    // Stands in for four banners loaded by the network within one window. They must come out as a
    // single event with the count 4, not as four events.
    for (int i = 0; i < 4; ++i) Advertising::CallbacksToDispatch().Push(CallbackTypes::BannerPresented);
    world.Seconds(6);
    ASSERT_EQ(banners().size(), 2u);
    EXPECT_EQ(banners()[1], R"({"placement":"StartPanel_BOTTOM","count":4})");
    for (int i = 0; i < 2; ++i) Advertising::CallbacksToDispatch().Push(CallbackTypes::BannerPresented);
    // Queued callbacks are handled as frames run, so a few frames have to pass before the pause or
    // the two loads would not be counted yet.
    world.Frames(3);
    // Going to the background sends what has been counted so far without waiting for the window to
    // end, which is why the third event is there before another frame has run.
    engine::Pause::Set(engine::PauseReason::Minimized, true);
    EXPECT_EQ(Count("OnPauseGame"), 1);
    ASSERT_EQ(banners().size(), 3u);
    EXPECT_EQ(banners()[2], R"({"placement":"StartPanel_BOTTOM","count":2})");
    engine::Pause::Set(engine::PauseReason::Minimized, false);
    world.Seconds(6);
    EXPECT_EQ(banners().size(), 3u) << "the pause started a new, empty window";
    // The game statistics SDK gets the same event.
    int ga = 0;
    // Each comparison adds 1 or 0. The total of 3 matches the three events above, so both SDKs are
    // told the same number of times.
    for (const auto& e : test::LoggedEvents("game_stats")) ga += e["name"] == "ad_banner_show";
    EXPECT_EQ(ga, 3);
}

// The network's banner has loaded by the end of the boot, so both house pictures must be hidden.
TEST_F(PlacementGameTest, TheHouseBannerGivesWayToTheNetworksFirstBanner) {
    EXPECT_TRUE(BannerStatus::AdBannerLoaded());
    auto* house = world->Find("BannerArea/Strip")->GetComponent<BannerController>();
    ASSERT_NE(house, nullptr);
    EXPECT_TRUE(house->IsLoad());
    EXPECT_FALSE(Picture(*house, "BurgerTower").ActiveSelf());
    EXPECT_FALSE(Picture(*house, "CoinRush").ActiveSelf());
    // With the house banner gone the strip's button is off too, so a tap there cannot open a house
    // page.
    EXPECT_FALSE(world->Find("BannerArea/Strip")->GetComponent<engine::Button>()->interactable);
}

// Runs the game on an ad network set to fail. It does not boot in SetUp, so the test can put its
// browser in place first.
class NoBannerTest : public GameWithServices {
protected:
    NoBannerTest() : GameWithServices({.fail = true}) {}
};

TEST_F(NoBannerTest, WithoutTheNetworksBannerAHouseBannerFillsTheStripAndOpensItsPage) {
    FakeBrowser browser;
    ASSERT_TRUE(Boot());
    world.Seconds(1);
    EXPECT_FALSE(BannerStatus::AdBannerLoaded());
    auto* house = world->Find("BannerArea/Strip")->GetComponent<BannerController>();
    ASSERT_NE(house, nullptr);
    EXPECT_FALSE(house->IsLoad());
    // Which picture is shown is not fixed, so the test reads the choice and derives the expected
    // page from it.
    const bool burger = Picture(*house, "BurgerTower").ActiveSelf();
    const bool coins = Picture(*house, "CoinRush").ActiveSelf();
    EXPECT_NE(burger, coins) << "exactly one house banner is shown";
    // The button sits on the strip and not on the pictures, so the page opened has to follow the
    // picture that is showing at the time.
    world->Find("BannerArea/Strip")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(browser.Opened(1), (std::vector<std::string>{burger ? "https://snack-sprint.example/games/burger-tower"
                                                                 : "https://snack-sprint.example/games/coin-rush"}));
}

}  // namespace
}  // namespace game::services_test
