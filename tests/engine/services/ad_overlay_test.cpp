// The ad network in a headless world: its adverts drawn from the authored templates, closed by a
// click through the ordinary pointer input, and its banner strip.
#include <gtest/gtest.h>

#include "engine/content/state_dump.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/ad_overlay.h"
#include "engine/services/concurrent_queue.h"
#include "engine/services/services_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/test_world.h"

namespace {
using namespace engine;

// Checks adverts as the player meets them: entities in a running world, closed by pointer input.
// The fixture puts a full-screen game button underneath, starts the ad network and queues its
// callbacks. A test steps the world until an advert has loaded, shows it, runs a frame so that its
// view exists, then clicks at a point found here by averaging two opposite corners of a rectangle.
// The count of clicks on the game button tells whether the advert let a touch through. The last
// test builds its own world to check where the settings come from.
Vec2 Centre(Entity& e) {
    Vec3 c[4];
    e.GetComponent<RectTransform>()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

// The world is a member, so each test gets a new one, already built when SetUp runs. Input and the
// services command line are static and carry over between tests, which is why SetUp resets both.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        ServicesSystem::SetCommandLine({});
        // A game screen underneath with a button of its own, where the close control will be.
        world->CreateEntity("EventSystem")->AddComponent<EventSystem>();
        Entity* canvas = world->CreateEntity("GameCanvas");
        canvas->AddComponent<Canvas>();
        Entity* under = world->CreateEntity("Under", canvas);
        auto* rt = under->AddComponent<RectTransform>();
        // Anchors from corner to corner with no size added make the button fill the canvas, so a
        // click anywhere reaches it unless the advert takes it.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        under->AddComponent<Image>();
        underClicks = 0;
        subs.push_back(under->AddComponent<Button>()->onClick.Subscribe([this] { ++underClicks; }));
        ads = Services::Ads();
        ASSERT_NE(ads, nullptr);
        // Both lists share one lambda body. The list pointer is captured by value, so each
        // subscription can still tell which list it was made on after the loop has moved on.
        for (auto* list : {&ads->onRewardedVideoClosed, &ads->onInterstitialClosed})
            callbackSubs.push_back(list->Subscribe([this, list] {
                callbacks.Push(list == &ads->onInterstitialClosed ? "interstitial closed" : "rewarded closed");
            }));
        callbackSubs.push_back(ads->onRewardedVideoRewarded.Subscribe(
            [this](const AdPlacementReward& r) { callbacks.Push("rewarded " + r.placement); }));
        ads->Init("test-key", {AdUnit::RewardedVideo, AdUnit::Interstitial, AdUnit::Banner});
        // The interstitial has to be asked for, while the rewarded video is loaded by the network
        // once it has started.
        ads->LoadInterstitial();
    }
    void TearDown() override { Input::Reset(); }

    // Empties the queue, so each check sees only the callbacks since the previous one.
    std::vector<std::string> Callbacks() {
        std::vector<std::string> out;
        while (auto c = callbacks.TryPop()) out.push_back(*c);
        return out;
    }
    // Looked up on every call, because the overlay entity goes away when its advert closes and a
    // kept pointer would dangle.
    Entity* Overlay() { return world->Find("AdOverlay"); }
    // A child of the shown overlay, active or not.
    Entity* Child(const std::string& name) {
        Entity* overlay = Overlay();
        Transform* t = overlay ? overlay->GetTransform().Find(name) : nullptr;
        // Records the failure without ending the test, so the caller still gets a null pointer
        // back.
        if (!t) ADD_FAILURE() << "no overlay child " << name;
        return t ? &t->GetEntity() : nullptr;
    }
    // Press and release are queued at the same point and take effect only as frames run. The three
    // frames let the click be handled and its results show before the caller checks them.
    void Click(Vec2 at) {
        Input::QueuePointer({0, PointerEventType::Down, at});
        Input::QueuePointer({0, PointerEventType::Up, at});
        world.Frames(3);
    }

    test::TestWorld world;
    // Borrowed from the services and not owned here.
    AdNetwork* ads = nullptr;
    int underClicks = 0;
    std::vector<EventToken> subs;
    std::vector<CallbackSubscription> callbackSubs;
    // A concurrent queue, because network callbacks may run on another thread, unlike the button's
    // plain click counter.
    ConcurrentQueue<std::string> callbacks;
};

// Shows two videos in one world: the first is closed halfway and pays nothing, the second is
// watched to its end. The second needs no load call, since opening a video starts loading the
// next.
TEST_F(AdOverlayTest, RewardedVideoShowsItsCountdownAndPaysOnlyWhenWatched) {
    ASSERT_TRUE(world->StepUntil([&] { return ads->IsRewardedVideoAvailable(); }, 600));
    ads->ShowRewardedVideo("gift_box");
    world.Frames(1);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(Overlay()->GetComponent<Canvas>()->sortingOrder, 30000);
    // The house advert picture sits in its slot.
    ASSERT_EQ(Child("Picture")->GetTransform().ChildCount(), 1u);
    const std::string creative = Child("Picture")->GetTransform().GetChild(0).GetEntity().Name();
    EXPECT_TRUE(creative == "BurgerTower" || creative == "JellyJump" || creative == "CoinRush") << creative;
    const float length = ads->Settings().rewardedSeconds;
    // The label rounds up, so the frame that has already passed does not change it: with 4.98 s
    // left of 5 it still reads 5.
    EXPECT_EQ(Child("Countdown")->GetComponent<Text>()->text, std::to_string(int(std::ceil(length))));
    EXPECT_EQ(Child("Status")->GetComponent<Text>()->text, "Reward in " + std::to_string(int(std::ceil(length))) + " s");
    ASSERT_TRUE(Child("Close")->ActiveInHierarchy()) << "a rewarded video can always be closed";

    world.Seconds(length / 2);
    // About half the timer should be left at this point, and 0.6 leaves room for the length of a
    // frame.
    EXPECT_LT(Child("Timer")->GetComponent<Image>()->fillAmount, 0.6f);
    Click(Centre(*Child("Close")));  // early: no reward
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(ads->CurrentScreen(), nullptr);
    EXPECT_EQ(underClicks, 0);
    EXPECT_EQ(Callbacks(), std::vector<std::string>{"rewarded closed"});

    ASSERT_TRUE(world->StepUntil([&] { return ads->IsRewardedVideoAvailable(); }, 600));
    ads->ShowRewardedVideo("gift_box");
    world.Seconds(length + 0.1f);
    EXPECT_EQ(Child("Status")->GetComponent<Text>()->text, "Reward earned!");
    EXPECT_FALSE(Child("Countdown")->ActiveInHierarchy());
    // The reward arrives while the video is still on screen. This read empties the queue, so the
    // click below adds just the close.
    EXPECT_EQ(Callbacks(), std::vector<std::string>{"rewarded gift_box"});
    Click(Centre(*Child("Close")));
    EXPECT_EQ(Callbacks(), std::vector<std::string>{"rewarded closed"});
    EXPECT_EQ(underClicks, 0);
}

TEST_F(AdOverlayTest, InterstitialCloseControlAppearsAfterItsCountdownAndCoversTheGame) {
    ASSERT_TRUE(world->StepUntil([&] { return ads->IsInterstitialReady(); }, 600));
    ads->ShowInterstitial("int_win");
    world.Frames(1);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_FALSE(Child("Close")->ActiveInHierarchy());
    EXPECT_FALSE(Child("Status")->ActiveInHierarchy());
    // An inactive control still has a rectangle, so its place can be read before it appears. The
    // point is kept for the last click, when the overlay is gone.
    const Vec2 closeAt = Centre(*Child("Close"));
    Click(closeAt);  // nothing there yet; the backdrop keeps the touch from the game
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(underClicks, 0);

    Json state = StateDump::Build()["ads"];
    EXPECT_EQ(state["showing"], "interstitial");
    EXPECT_EQ(state["placement"], "int_win");
    // The state gives a close position only while the advert can be closed, so a script can wait
    // for the key to appear.
    EXPECT_FALSE(state.contains("close"));

    // The frames run since the show already count, so waiting the full length again is certain to
    // pass the end.
    world.Seconds(ads->Settings().interstitialSeconds);
    ASSERT_TRUE(Child("Close")->ActiveInHierarchy());
    state = StateDump::Build()["ads"];
    ASSERT_TRUE(state.contains("close"));
    // A script reads where to click from the state and clicks there.
    Click({state["close"][0].get<float>(), state["close"][1].get<float>()});
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(Callbacks(), std::vector<std::string>{"interstitial closed"});
    // The same point as before now lies over the full-screen game button, which gets its first
    // click.
    Click(closeAt);
    EXPECT_EQ(underClicks, 1) << "the game takes touches again once the advert is gone";
}

TEST_F(AdOverlayTest, BannerStripFollowsTheNetworksBanner) {
    ads->LoadBanner(BannerPosition::Bottom);
    ASSERT_TRUE(world->StepUntil([&] { return world->Find("AdBanner") != nullptr; }, 600));
    Entity* strip = world->Find("AdBanner/Strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetComponent<RectTransform>()->AnchorMin().y, 0);
    ASSERT_EQ(world->Find("AdBanner/Strip/Creative")->GetTransform().ChildCount(), 1u);
    // Screen y grows upwards here, so the bottom strip must have its centre in the lowest tenth
    // and the top strip in the highest.
    EXPECT_LT(Centre(*strip).y, float(world->ScreenHeight()) * 0.1f);

    ads->LoadBanner(BannerPosition::Top);  // a new load moves it
    // The old strip stays up while the new load runs, so the test waits for the load count to
    // reach 2 before it looks at the position.
    ASSERT_TRUE(world->StepUntil([&] { return ads->Banner() && ads->Banner()->loads == 2; }, 600));
    world.Frames(1);
    // Found again instead of reusing the old pointer, as the view may have been rebuilt for the
    // new load.
    strip = world->Find("AdBanner/Strip");
    EXPECT_GT(Centre(*strip).y, float(world->ScreenHeight()) * 0.9f);

    // Both views outlive the scene they were shown over.
    ASSERT_TRUE(world->StepUntil([&] { return ads->IsInterstitialReady(); }, 600));
    ads->ShowInterstitial();
    world.Frames(1);
    world->SetBuildList({"scenes/ui_test.json"});
    ASSERT_TRUE(world->LoadScene(0));
    world.Frames(2);
    EXPECT_NE(world->Find("AdBanner"), nullptr);
    ASSERT_NE(Overlay(), nullptr);
    // The countdown must also go on after the scene change, or the close control would not appear
    // and the click would do nothing.
    world.Seconds(ads->Settings().interstitialSeconds);
    Click(Centre(*Child("Close")));
    EXPECT_EQ(Overlay(), nullptr);

    ads->DestroyBanner();
    world.Frames(2);
    EXPECT_EQ(world->Find("AdBanner"), nullptr);
}

// An override wins over the settings asset field by field: only failLoads and the latency are
// given here, so the house adverts still come from the asset.
TEST(AdServicesTest, SettingsComeFromTheAssetsAndTheCommandLine) {
    AdOverrides failing;
    failing.failLoads = true;
    failing.latencySeconds = 0.1f;
    // Set before the world is built, so that its network starts out with these values, and cleared
    // at the end because it would carry over into later tests.
    ServicesSystem::SetCommandLine({failing, ""});
    test::TestWorld world;
    AdNetwork* ads = Services::Ads();
    ASSERT_NE(ads, nullptr);
    EXPECT_TRUE(ads->Settings().failLoads);
    EXPECT_FLOAT_EQ(ads->Settings().latencySeconds, 0.1f);
    EXPECT_EQ(ads->Settings().houseAdverts.size(), 3u);  // the rest from settings/ad_network.json
    ads->Init("test-key", {AdUnit::RewardedVideo, AdUnit::Interstitial});
    ads->LoadInterstitial();
    // Thirty times the 0.1 s latency, so the adverts are missing because their loads failed and
    // not because they are still on the way.
    world.Seconds(3);
    EXPECT_FALSE(ads->IsRewardedVideoAvailable());
    EXPECT_FALSE(ads->IsInterstitialReady());
    ServicesSystem::SetCommandLine({});
}

}  // namespace
