// The build flow in a small meta world: plots, prices, opening levels, the tutorial building, the
// build button, twins, the record in the location's .dat file and the completion.
#include "tests/game/meta/meta_fixture.h"

#include "engine/render/text_mesh.h"
#include "engine/ui/button.h"
#include "support/game_services.h"

namespace game::meta_test {
namespace {

class BuildFlowTest : public MetaWorldTest {
protected:
    void SetUp() override {
        MetaWorldTest::SetUp();
        Saves::BuildTutorial().SetValue(4);
        Saves::LevelComplete().SetValue(3);
    }
};

TEST_F(BuildFlowTest, AFreshLocationHasItsFirstBuildingAndEveryOtherOnOfferOrLocked) {
    Visit();
    EXPECT_EQ(State("Free"), BuildingState::Ready);
    for (const char* name : {"Tut", "Cheap", "Late", "TwinA", "TwinB", "Last"}) EXPECT_EQ(State(name), BuildingState::Active) << name;
    EXPECT_EQ(location->GetCurrentLevel(), 0);
    EXPECT_EQ(location->SaveData().Data.size(), 1u);
    EXPECT_FALSE(Serializer::IsFileExist("test"));  // kept in memory until a build saves it
    EXPECT_FALSE(Button()->IsShown());
}

TEST_F(BuildFlowTest, APlotShortOfItsPriceOffersNothingUntilItIsEnteredAgain) {
    Saves::SoftCurrency().SetValue(99);
    Visit();
    BuildingComponent* cheap = Building("Cheap");
    EXPECT_FALSE(Child(cheap, "Unlock/PadOn")->ActiveSelf());
    EXPECT_TRUE(Child(cheap, "Unlock/PadOff")->ActiveSelf());
    MoveTo(8, 0);
    EXPECT_FALSE(Button()->IsShown());
    // One more coin while standing in it: the pad changes at once, the offer waits for re-entry.
    Saves::SoftCurrency().Add(1);
    EXPECT_TRUE(Child(cheap, "Unlock/PadOn")->ActiveSelf());
    EXPECT_FALSE(Child(cheap, "Unlock/PadOff")->ActiveSelf());
    world.Frames(10);
    EXPECT_FALSE(Button()->IsShown());
    MoveTo(8, -6);
    MoveTo(8, 0);
    EXPECT_TRUE(Button()->IsShown());
    EXPECT_EQ(Button()->Cost(), 100);
}

TEST_F(BuildFlowTest, BuildingSpendsThePriceOnceRecordsItAndShowsIt) {
    Saves::SoftCurrency().SetValue(250);
    Visit();
    MoveTo(8, 0);
    ASSERT_TRUE(Button()->IsShown());
    Button()->OnClicked(false);
    Button()->OnClicked(false);  // a second press before the button is gone builds nothing more
    EXPECT_EQ(Saves::SoftCurrency().Value(), 150);
    EXPECT_EQ(State("Cheap"), BuildingState::Open);
    EXPECT_FALSE(Button()->IsShown());
    EXPECT_FALSE(Child(Building("Cheap"), "Unlock")->ActiveInHierarchy());  // the plot is cleared
    EXPECT_EQ(Saved(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 2}}));
    EXPECT_EQ(location->CountEventMeta(), 0);
    EXPECT_EQ(analytics.Events(), (std::vector<std::string>{"building_enter", "complete cheap"}));

    // The next visit loads it as finished.
    Visit();
    EXPECT_EQ(State("Cheap"), BuildingState::Ready);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 150);
}

TEST_F(BuildFlowTest, TheTutorialBuildingIsAlwaysAffordableAndItsBuildEndsTheTutorial) {
    Saves::BuildTutorial().SetValue(2);
    Saves::SoftCurrency().SetValue(10);
    Visit();
    // Before the tutorial building every other plot is locked.
    EXPECT_TRUE(Child(Building("Cheap"), "Lock")->ActiveSelf());
    EXPECT_TRUE(Child(Building("Tut"), "Pointer")->ActiveSelf());
    MoveTo(4, 0);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 50);
    EXPECT_FALSE(Child(Building("Tut"), "Pointer")->ActiveSelf());
    ASSERT_TRUE(Button()->IsShown());
    Button()->OnClicked(false);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 0);
    EXPECT_EQ(Saves::BuildTutorial().Value(), 3);
    EXPECT_EQ(State("Tut"), BuildingState::Open);  // stays built when the tutorial's end reopens the plots
    // Plots whose level allows it open; the one from level 7 stays locked.
    EXPECT_FALSE(Child(Building("Cheap"), "Lock")->ActiveSelf());
    EXPECT_TRUE(Child(Building("Cheap"), "Unlock")->ActiveSelf());
    EXPECT_TRUE(Child(Building("Late"), "Lock")->ActiveSelf());
}

TEST_F(BuildFlowTest, AnOpeningLevelBeyondTheNextLevelLocksThePlotWithItsLevel) {
    Saves::LevelComplete().SetValue(5);
    Saves::SoftCurrency().SetValue(500);
    Visit();
    BuildingComponent* late = Building("Late");
    EXPECT_EQ(Child(late, "Lock/Level")->GetComponent<engine::TextMesh>()->Text(), "LVL 7");
    EXPECT_TRUE(Child(late, "Lock")->ActiveSelf());
    EXPECT_FALSE(Child(late, "Unlock")->ActiveSelf());
    MoveTo(12, 0);
    EXPECT_FALSE(Button()->IsShown());
    EXPECT_EQ(heroine->PlotCount(), 0);  // its trigger is off
    // After the sixth win the next level is 7.
    Saves::LevelComplete().SetValue(6);
    MoveTo(12, -6);
    Visit();
    EXPECT_FALSE(Child(Building("Late"), "Lock")->ActiveSelf());
    MoveTo(12, 0);
    EXPECT_TRUE(Button()->IsShown());
}

TEST_F(BuildFlowTest, StandingInTwoOverlappingPlotsKeepsTheButtonUntilBothAreLeft) {
    Saves::SoftCurrency().SetValue(500);
    Visit();
    MoveTo(0.5f, 8);  // inside both twins' plots
    ASSERT_EQ(heroine->PlotCount(), 2);
    EXPECT_TRUE(Button()->IsShown());
    MoveTo(-0.6f, 8);  // still in TwinA only
    EXPECT_EQ(heroine->PlotCount(), 1);
    EXPECT_TRUE(Button()->IsShown());
    MoveTo(-3, 8);
    EXPECT_FALSE(Button()->IsShown());
    EXPECT_EQ(location->CountEventMeta(), 0);
}

TEST_F(BuildFlowTest, TwinsReportWhichOfThePairWasBuiltFirst) {
    Saves::SoftCurrency().SetValue(500);
    Visit();
    MoveTo(-0.6f, 8);
    Button()->OnClicked(false);
    MoveTo(-3, 8);
    MoveTo(1.6f, 8);
    ASSERT_TRUE(Button()->IsShown());
    Button()->OnClicked(false);
    EXPECT_EQ(analytics.Events(), (std::vector<std::string>{"building_enter", "complete twin_1", "complete twin_2"}));
}

TEST_F(BuildFlowTest, TheLastBuildingCompletesTheLocationAfterItsDelay) {
    Saves::SoftCurrency().SetValue(1000);
    LocationSaveData record{"test", {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {1, 0, 0}, {1, 1, 0}}, 0};
    ASSERT_TRUE(Serializer::Save("test", record));
    Visit();
    EXPECT_TRUE(location->IsCanBuildLastLevel());
    EXPECT_FALSE(Logged("LocationComplete: show particle"));
    MoveTo(8, 8);
    Button()->OnClicked(false);
    EXPECT_EQ(Saves::LocationBuildComplete().Value(), 0);
    world.Seconds(1.7f);
    EXPECT_FALSE(Logged("LocationComplete: show particle"));
    world.Seconds(0.2f);
    EXPECT_EQ(Saves::LocationBuildComplete().Value(), 1);
    EXPECT_TRUE(Logged("LocationComplete: show particle"));
    EXPECT_TRUE(location->IsLocationComplete());
    EXPECT_FALSE(location->IsCanBuildLastLevel());
}

TEST_F(BuildFlowTest, TheVideoVariantBuildsForAWatchedVideoWithoutCoins) {
    test::QuickAds quick({});
    Saves::PrivacyPolicy().SetValue(1);
    test::PlaceAds(world.World());
    Saves::SoftCurrency().SetValue(300);
    Visit();
    world.Seconds(0.5f);  // the network starts and loads a video
    MoveTo(8, 0);
    Button()->OnClickUIBuild(true);
    EXPECT_EQ(State("Cheap"), BuildingState::Active);  // nothing until the video has been watched
    ASSERT_NE(engine::Services::Ads()->CurrentScreen(), nullptr);
    EXPECT_EQ(engine::Services::Ads()->CurrentScreen()->placement, "11") << "the meta-game screen's number";
    ASSERT_TRUE(test::WatchAdvert(world));
    EXPECT_EQ(State("Cheap"), BuildingState::Open);
    EXPECT_EQ(Saves::SoftCurrency().Value(), 300);
}

TEST_F(BuildFlowTest, ACorruptRecordIsSetAsideAndTheLocationStartsAfreshWhileOthersKeepTheirs) {
    for (const char* bad : {"{\"Id\": \"test\", \"Data\": [{\"Level\": 0, \"Enti", "\x01\x02garbage", ""}) {
        LocationSaveData other{"other", {{0, 0, 0}}, 0};
        ASSERT_TRUE(Serializer::Save("other", other));
        test::WriteFile(world.DataDir(), "test.dat", bad);
        Visit();
        EXPECT_EQ(location->SaveData().Data.size(), 1u) << bad;  // the fresh record
        EXPECT_EQ(State("Cheap"), BuildingState::Active);
        EXPECT_FALSE(Serializer::IsFileExist("test"));
        auto kept = Serializer::Load<LocationSaveData>("other");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->Data.size(), 1u);
    }
}

}  // namespace
}  // namespace game::meta_test
