// The widgets of the screens: the level caption and the element shown from a level on, the offset
// below a notch, the coin counter's count-up (from the new balance after spending), the coins
// flying into it, and the rewarded guard that lets a double tap start one advert only.
#include <gtest/gtest.h>

#include <climits>

#include "economy_fixture.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"
#include "game/economy/rewarded_ads_ability_control.h"
#include "game/economy/upgrade_buttons.h"
#include "game/services/advertising_adapter.h"
#include "game/ui/coins_counter.h"
#include "game/ui/hud_widgets.h"
#include "game/ui/panel_coin.h"

namespace game::test_economy {
namespace {

// The caption shows the completed count plus one, so 11 gives 12. At INT_MAX that sum would
// overflow, and the caption stays at 2147483647. The flag picks between the two prefixes.
TEST(LevelCaption, TheLevelBeingPlayedAfterItsPrefix) {
    struct Case { int complete; bool upper; const char* text; };
    for (const Case& c : std::initializer_list<Case>{{0, true, "关卡 1"}, {0, false, "等级 1"}, {11, true, "关卡 12"},
                                                     {INT_MAX, true, "关卡 2147483647"}})
        EXPECT_EQ(LevelCount::Caption(c.complete, c.upper), c.text) << c.complete;
}

// Caption and element both react to the saved count itself: after Add(1) no frame is run before
// they are checked. The element compares completed levels, not the one being played, with its
// threshold of 3, and showing it is one-way, so dropping back to 1 leaves it on.
TEST_F(EconomyTest, TheCaptionFollowsTheLevelCountAndAnElementComesWithItsLevel) {
    Saves::LevelComplete().SetValue(2);
    engine::Entity* caption = Open("ui/level_caption.json");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text, "关卡 3");

    engine::Entity* later = world->CreateEntity("FromLevel3", canvas);
    auto* disabler = later->AddComponent<ProgressLevelDisabler>();
    // The threshold is set before any frame runs, so that the first frame already judges the
    // element by it.
    test::SetFields(*disabler, {{"_numLevelEnable", 3}});
    world.Frames(1);
    EXPECT_FALSE(later->ActiveSelf()) << "two levels completed";
    Saves::LevelComplete().Add(1);
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text, "关卡 4");
    EXPECT_TRUE(later->ActiveSelf()) << "shown the moment the third level is completed";
    Saves::LevelComplete().SetValue(1);
    EXPECT_TRUE(later->ActiveSelf()) << "never hidden again";
}

// The arguments are the screen height and the top of the safe area in pixels. 2340 - 2250 leaves a
// strip of 90, scaled by 1920 / 2340 to 73.85 units. A screen height of 0 must give 0 rather than
// a division by zero.
TEST(SafeAreaOffset, DownByTheUnsafeStripInReferenceUnits) {
    EXPECT_NEAR(TopOffsetSafeArea::Offset(2340, 2250), 1920.0f / 2340 * 90, 1e-3);
    EXPECT_NEAR(TopOffsetSafeArea::Offset(2340, 2250), 73.85f, 0.01f);
    EXPECT_EQ(TopOffsetSafeArea::Offset(1920, 1920), 0);
    EXPECT_EQ(TopOffsetSafeArea::Offset(0, 0), 0);
}

TEST_F(EconomyTest, UnderANotchTheCounterMovesDownAndWithoutOneItStays) {
    // The safe area is global state; the destructor resets it even when a failed assertion leaves
    // the test early, so later tests do not inherit the notch.
    struct Restore {
        ~Restore() { engine::SafeArea::Set(std::nullopt); }
    } restore;
    // This counter has its first frame before the notch exists and must keep its authored position
    // afterwards: the offset is taken when a widget is placed and does not follow later screen
    // changes. The second counter ends at -110 - 73.85 = -183.85.
    engine::Entity* plain = Open("ui/coin_counter.json");
    world.Frames(1);
    world->SetScreenSize(1080, 2340);
    engine::SafeArea::Set(engine::Rect{0, 0, 1080, 2250});
    engine::Entity* notched = Open("ui/coin_counter.json");
    world.Frames(1);
    const float authored = -110;
    EXPECT_FLOAT_EQ(plain->GetComponent<engine::RectTransform>()->AnchoredPosition().y, authored)
        << "placed on a screen without a notch";
    EXPECT_NEAR(notched->GetComponent<engine::RectTransform>()->AnchoredPosition().y, authored - 73.85f, 0.01f);
}

// Spending and earning treat the remembered value differently. Going from 500 to 200 moves it
// along at once, so there is nothing to count; earning 100 changes the text to 300 but leaves it
// at 200, which becomes the start of the count-up.
TEST_F(EconomyTest, AfterSpendingTheCountUpStartsFromTheNewBalance) {
    Saves::SoftCurrency().SetValue(500);
    engine::Entity* widget = Open("ui/coin_counter.json");
    auto* counter = widget->GetComponent<PanelCoin>();
    ASSERT_EQ(PanelCoin::PanelCoinLastOpen(), counter);
    EXPECT_EQ(TextOf(*widget, "Amount"), "500");
    Saves::SoftCurrency().Add(-300);  // an upgrade bought
    EXPECT_EQ(counter->PrevValue(), 200);
    EXPECT_EQ(TextOf(*widget, "Amount"), "200");
    Saves::SoftCurrency().Add(100);  // a reward
    EXPECT_EQ(TextOf(*widget, "Amount"), "300") << "the balance at once";
    EXPECT_EQ(counter->PrevValue(), 200);
    counter->PlayAnimationCounter();
    EXPECT_EQ(TextOf(*widget, "Amount"), "200") << "then it counts from what it showed before";
    // The count-up first holds its start value: at 0.6 s it has not moved, at 1.1 s it is strictly
    // between 200 and 300, and by 1.7 s it has ended and the remembered value has caught up.
    world.Seconds(0.6f);
    EXPECT_EQ(TextOf(*widget, "Amount"), "200") << "while the coins fly";
    world.Seconds(0.5f);
    const int midway = std::stoi(TextOf(*widget, "Amount"));
    EXPECT_GT(midway, 200);
    EXPECT_LT(midway, 300);
    world.Seconds(0.6f);
    EXPECT_EQ(TextOf(*widget, "Amount"), "300");
    EXPECT_EQ(counter->PrevValue(), 300);
    EXPECT_FALSE(counter->IsCounting());

    // A hidden counter ignores the request to play, even though the balance has just risen.
    widget->SetActive(false);
    Saves::SoftCurrency().Add(50);
    counter->PlayAnimationCounter();
    EXPECT_FALSE(counter->IsCounting()) << "only while it is shown";
}

// The coins of a reward end their flight on the counter's icon; several arriving in one frame pulse
// it once to 1.7 times its size, eased back from there.
TEST_F(EconomyTest, FlyingCoinsReachTheCounterAndPulseItOnce) {
    // The counter is opened before the coins because its icon is the target they are expected to
    // find.
    engine::Entity* widget = Open("ui/coin_counter.json");
    engine::Transform* icon = &Below(*widget, "Icon")->GetTransform();
    engine::Entity* coins = Open("ui/flying_coins.json");
    auto* system = coins->GetComponent<engine::ParticleSystem>();
    EXPECT_FALSE(system->drawBillboards) << "drawn by the interface";
    world.Frames(1);
    ASSERT_GT(system->ParticleCount(), 0u);
    auto* goal = coins->GetComponent<ParticleSystemGoal_FX>();
    ASSERT_EQ(goal->Target(), icon);

    // Five coins near the end of their lives, at the icon: all arrive this frame.
    system->Clear(false);
    // Clearing and stopping leaves only the five coins made by hand, so no emitted coin can add a
    // pulse of its own.
    system->Stop(false);
    // Particle positions are kept in simulation space, so the icon's world position goes through
    // the inverse of the simulation-to-world matrix.
    const engine::Vec3 atIcon = engine::Vec3(glm::inverse(system->SimulationToWorld()) * engine::Vec4(icon->Position(), 1));
    for (int i = 0; i < 5; ++i) {
        engine::Particle p;
        p.startLifetime = 1;
        p.remainingLifetime = 0.1f;
        p.position = atIcon;
        system->MutableParticles().push_back(p);
    }
    world.Frames(1);
    // The pulse and its first easing step fall in the same frame. Easing covers 20 times the frame
    // time of the remaining distance, here 20 / 60 = 1/3, so 1.7 - 0.7 / 3 is about 1.467. Half a
    // second later the rest is too small to measure.
    const float eased = 1.7f - 0.7f * std::min(1.0f, 20.0f / 60);
    EXPECT_NEAR(icon->LocalScale().x, eased, 1e-3) << "one pulse, not one per coin";
    world.Seconds(0.5f);
    EXPECT_NEAR(icon->LocalScale().x, 1, 1e-3);

    // A whole burst lands within its lifetime.
    system->Play(false);
    world.Seconds(1.3f);
    EXPECT_EQ(system->ParticleCount(), 0u);
}

// Counts started adverts through the log, with an advert service set to short times. The message
// is compared as a whole, so rewording it in the service would leave the count at 0.
class RewardedGuardTest : public EconomyTest {
protected:
    RewardedGuardTest() : quick({.latency = 0.1f, .countdown = 1}) {}
    void SetUp() override {
        token = engine::Log::AddListener([this](engine::LogLevel, std::string_view text) {
            if (text == "ShowRewardedVideo") ++adverts;
        });
    }
    // The listener captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { engine::Log::RemoveListener(token); }

    test::QuickAds quick;
    int adverts = 0;
    int token = 0;
};

TEST_F(RewardedGuardTest, TwoTapsWithinASecondStartOneAdvert) {
    // Consent is stored before the advert service is placed, so the service finds it from its
    // first frame.
    Saves::PrivacyPolicy().SetValue(1);
    test::PlaceAds(world.World());
    world.Seconds(1);  // started, a video loaded
    engine::Entity* cards = Open("economy/upgrade_panel.json");
    world.Frames(2);
    engine::Entity* offer = Below(*cards, "Income/Ads");
    ASSERT_TRUE(offer->ActiveInHierarchy()) << "a fresh player is offered income for an advert";
    auto* guard = offer->GetComponent<RewardedAdsAbilityControl>();
    auto* button = offer->GetComponent<engine::Button>();
    EXPECT_TRUE(guard->LooksAvailable());
    EXPECT_TRUE(Below(*offer, "Video")->ActiveSelf());
    EXPECT_FALSE(Below(*offer, "Waiting")->ActiveSelf());

    button->Press();
    // The second tap comes 0.4 s after the first, inside the one-second window. By then the guard
    // is blocked and the button no longer interactable, so the count stays at 1. The upgrade is
    // checked only after the advert has been watched.
    world.Seconds(0.4f);
    button->Press();
    EXPECT_EQ(adverts, 1);
    EXPECT_TRUE(guard->IsBlocked());
    EXPECT_FALSE(button->interactable);
    ASSERT_TRUE(test::WatchAdvert(world));
    EXPECT_EQ(Saves::LevelUpgradeIncome().Value(), 2) << "the advert paid the upgrade";
    EXPECT_EQ(AdvertisingAdapter::Placement(), "Empty") << "the income card names no skill placement";
}

// Looking unavailable affects only the pictures: the waiting indicator replaces the video sign,
// but the button still accepts the press. With no service placed, the upgrade is paid within that
// press and no advert is logged.
TEST_F(RewardedGuardTest, WithoutAnAdServiceItLooksUnavailableYetPaysAtOnce) {
    engine::Entity* cards = Open("economy/upgrade_panel.json");
    world.Frames(2);
    engine::Entity* offer = Below(*cards, "Income/Ads");
    auto* guard = offer->GetComponent<RewardedAdsAbilityControl>();
    EXPECT_FALSE(guard->LooksAvailable());
    EXPECT_FALSE(Below(*offer, "Video")->ActiveSelf());
    EXPECT_TRUE(Below(*offer, "Waiting")->ActiveSelf());
    // The angle is compared for change only, so the indicator's speed is not fixed here; a speed
    // giving exactly whole turns in half a second would read as standing still.
    const float angle = Below(*offer, "Waiting")->GetTransform().LocalEulerAngles().z;
    world.Seconds(0.5f);
    EXPECT_NE(Below(*offer, "Waiting")->GetTransform().LocalEulerAngles().z, angle) << "the indicator turns";
    offer->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(adverts, 0);
    EXPECT_EQ(Saves::LevelUpgradeIncome().Value(), 2);
}

}  // namespace
}  // namespace game::test_economy
