// The growth bar and the tap bar, driven through their authored templates.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/growth/ass_grow_ui.h"
#include "game/growth/bar_tween.h"
#include "game/growth/girl_size_screen_outline.h"
#include "game/growth/tap_grow_ui.h"
#include "game/player/player_handler.h"
#include "support/game_test_world.h"

namespace {

// Returns null for a path that does not resolve. The fixture accessors dereference the result
// straight away, so the child paths they use must match the names in the authored templates.
engine::Entity* Part(engine::Entity* root, const char* path) {
    engine::Transform* t = root->GetTransform().Find(path);
    return t ? &t->GetEntity() : nullptr;
}

TEST(BarShareTest, MapsLinearlyWithoutClampingAndSurvivesAnEmptyRange) {
    EXPECT_FLOAT_EQ(game::BarShare(4, -2, 10), 0.5f);
    EXPECT_FLOAT_EQ(game::BarShare(13, -2, 10), 1.25f);
    EXPECT_FLOAT_EQ(game::BarShare(-5, -2, 10), -0.25f);
    EXPECT_EQ(game::BarShare(3, 5, 5), 0);
    const engine::Vec2 p = game::BarPosition(4, -2, 10, {70, -250}, {70, 250});
    EXPECT_FLOAT_EQ(p.y, 0);
}

// The growth bar set up on a stand-in heroine with health -2..10 at 0.
struct GrowthBar {
    test::GameTestWorld world;
    // The arguments are maximum, minimum and current health, in that order, whereas Setup below
    // takes the minimum first.
    std::shared_ptr<game::HealthSystem> health = std::make_shared<game::HealthSystem>(10.0f, -2.0f, 0.0f);
    game::PlayerHandler* player = nullptr;
    engine::Entity* bar = nullptr;
    game::AssGrowUI* ui = nullptr;

    GrowthBar() {
        player = world->CreateEntity("Player")->AddComponent<game::PlayerHandler>();
        player->SetHealthSystem(health);
        bar = engine::Instantiate("growth/growth_bar.json");
        ui = bar ? bar->GetComponent<game::AssGrowUI>() : nullptr;
        // The player must already hold the health system, because Setup receives only the range
        // and the player. If the template did not load, ui stays null and the tests stop at their
        // ASSERT_TRUE.
        if (ui) ui->Setup(-2, 10, player);
    }
    float Fill() { return Part(bar, "Frame/Fill")->GetComponent<engine::Image>()->fillAmount; }
    float ArrowY() { return Part(bar, "Arrow")->GetComponent<engine::RectTransform>()->AnchoredPosition().y; }
    std::string Marker() { return Part(bar, "Marker")->GetComponent<engine::Image>()->sprite->name; }
    std::string Flame() { return Part(bar, "Marker/Flame")->GetComponent<engine::Animator>()->CurrentStateName(); }
    // Runs slightly longer than the 0.1 s ease, so the fill and arrow have reached their targets
    // afterwards.
    void Settle() { world.Seconds(0.15f); }
};

TEST(AssGrowUITest, FillAndArrowFollowHerHealthOverATenthOfASecond) {
    GrowthBar b;
    ASSERT_TRUE(b.ui);
    // No frame has run yet, so Setup itself must place the fill without easing. Health 0 in -2..10
    // is 2/12 of the way up.
    EXPECT_FLOAT_EQ(b.Fill(), 2.0f / 12);
    EXPECT_NEAR(b.ArrowY(), -250 + 500 * 2.0f / 12, 1e-3f);

    b.health->Heal(4);
    // The bar's own health is up to date as soon as Heal returns. Only the drawn fill and arrow
    // take time, which is why frames are needed before the checks below.
    EXPECT_FLOAT_EQ(b.ui->GetHealthSystem()->GetHealth(), 4);
    b.world.Frames(3);
    // Three frames are less than the ease takes, so the fill must lie strictly between the old
    // share 2/12 and the new share 6/12. A bar that jumped or stood still would fail here.
    EXPECT_GT(b.Fill(), 2.0f / 12);
    EXPECT_LT(b.Fill(), 0.5f);
    b.Settle();
    EXPECT_FLOAT_EQ(b.Fill(), 0.5f);
    EXPECT_FLOAT_EQ(b.ArrowY(), 0);

    b.health->Damage(5);  // a damage interrupts nothing it should not: the bar eases down
    b.Settle();
    // 4 - 5 = -1, which is (-1 + 2) / 12 = 1/12 of the range.
    EXPECT_FLOAT_EQ(b.Fill(), 1.0f / 12);
    EXPECT_FLOAT_EQ(b.ui->GetHealthSystem()->GetHealth(), -1);

    // Health goes from -1 to 1 and then, two frames into that ease, down to -2. That is the
    // minimum, so the final share is 0.
    b.health->Heal(2);
    b.world.Frames(2);
    b.health->Damage(3);  // a new change restarts the ease from where the bar is
    b.Settle();
    EXPECT_FLOAT_EQ(b.Fill(), 0);
}

TEST(AssGrowUITest, MarkerAndFlameLightOnlyAtTheExactMaximum) {
    GrowthBar b;
    ASSERT_TRUE(b.ui);
    b.world.Frames(1);
    EXPECT_EQ(b.Marker(), "star_outline");
    EXPECT_EQ(b.Flame(), "Off");

    // 9.5 is a share of 11.5/12, about 0.96. It is deliberately close to the maximum, to show that
    // nearly full lights neither the star nor the flame.
    b.health->Heal(9.5f);
    b.Settle();
    EXPECT_EQ(b.Marker(), "star_outline");
    EXPECT_EQ(b.Flame(), "Off");

    b.health->Heal(0.5f);
    b.Settle();
    EXPECT_EQ(b.Marker(), "star");
    EXPECT_NE(b.Flame(), "Off");
    EXPECT_FLOAT_EQ(b.Fill(), 1);

    b.health->Damage(0.5f);
    b.Settle();
    EXPECT_EQ(b.Marker(), "star_outline");
    EXPECT_EQ(b.Flame(), "Off");

    // The finish bonus raises her maximum: the bar's own copy stops at its maximum and burns.
    b.health->SeetMax(37);
    // Added to 9.5 this would be 13.5, beyond the bar's range of -2..10. The bar must stop at
    // exactly 10, since that exact value is what lights the marker.
    b.health->Heal(4);
    b.Settle();
    EXPECT_FLOAT_EQ(b.ui->GetHealthSystem()->GetHealth(), 10);
    EXPECT_EQ(b.Marker(), "star");
    EXPECT_FLOAT_EQ(b.Fill(), 1);
}

TEST(AssGrowUITest, ADisabledBarNoLongerListensAndTheHeroineMayGoFirst) {
    GrowthBar b;
    ASSERT_TRUE(b.ui);
    b.bar->SetActive(false);
    b.health->Heal(6);
    // The heroine gained 6, but the bar keeps the 0 it had when it was switched off.
    EXPECT_FLOAT_EQ(b.ui->GetHealthSystem()->GetHealth(), 0);
    // Passes with no listener or with one, so a subscriber other than the bar may remain on the
    // heroine's health.
    EXPECT_FALSE(b.health->OnHealthChanged.HasListeners() && b.health->OnHealthChanged.ListenerCount() > 1);

    b.bar->SetActive(true);
    // Setup brings the bar back in step with the health it missed: 6 gives (6 + 2) / 12 = 8/12,
    // again without waiting for a frame.
    b.ui->Setup(-2, 10, b.player);
    EXPECT_FLOAT_EQ(b.Fill(), 8.0f / 12);
    // The player is destroyed while the bar is still subscribed to her health, and the bar goes a
    // frame later. There is nothing to compare; the test passes when both removals run through in
    // this order.
    b.world->Destroy(&b.player->GetEntity());
    b.world.Frames(1);
    b.world->Destroy(b.bar);
    b.world.Frames(1);
}

// The tap bar from its template, started on its first frame; the game clock stands still throughout
// (the finish slows it down) so everything here runs on real time.
struct TapBar {
    test::GameTestWorld world;
    engine::Entity* bar = nullptr;
    game::TapGrowUI* ui = nullptr;
    std::vector<float> values;  // every health change of the bar

    explicit TapBar(float durationDown = 0.1f) {
        // Input is shared between tests, so it is cleared both here and in the destructor to keep
        // queued presses from crossing over.
        engine::Input::Reset();
        engine::Json root = engine::Assets::LoadTemplate("growth/tap_bar.json")->Root();
        // Patches the drain interval in the authored JSON before the template is built from it.
        // The index relies on the component with _durationDown being second in tap_bar.json, so
        // reordering the components there means changing it here.
        root["components"][1]["_durationDown"] = durationDown;
        std::string error;
        auto tpl = engine::Template::Create("tap_bar_test.json", {{"type", "Template"}, {"root", root}}, &error);
        EXPECT_TRUE(tpl) << error;
        bar = engine::Instantiate(*tpl);
        ui = bar->GetComponent<game::TapGrowUI>();
        // Set before the first frame, so the bar already starts with the game clock stopped.
        engine::Time::SetTimeScale(0);
        world.Frames(1);
        // The subscription comes after the first frame, so values holds only changes made after
        // start-up. The callback captures this, so a TapBar must stay where it was built.
        if (ui && ui->GetHealthSystem())
            const_cast<game::HealthSystem*>(ui->GetHealthSystem())
                ->OnHealthChanged.Subscribe([this](game::HealthSystem&, const game::OnHealthEventArgs& e) {
                    values.push_back(e.Health);
                });
    }
    ~TapBar() { engine::Input::Reset(); }
    // A press in one frame, the release in the next.
    void Tap() {
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 480}});
        world.Frames(1);
        engine::Input::QueuePointer({0, engine::PointerEventType::Up, {270, 480}});
        world.Frames(1);
    }
    float Health() const { return ui->GetHealthSystem()->GetHealth(); }
    float Fill() { return Part(bar, "Frame/Fill")->GetComponent<engine::Image>()->fillAmount; }
};

TEST(TapGrowUITest, ATapHealsTwoAndTheBarDrainsByTwoEveryTenthOfARealSecond) {
    TapBar b;
    ASSERT_TRUE(b.ui);
    EXPECT_EQ(b.Health(), 0);
    EXPECT_EQ(b.Fill(), 0);  // starts empty
    b.Tap();
    EXPECT_EQ(b.Health(), 2);
    // The tap took two frames and these are two more, still short of the first drain step.
    b.world.Frames(2);
    EXPECT_EQ(b.Health(), 2);
    b.world.Frames(5);  // more than 0.1 s since the last drain step
    EXPECT_EQ(b.Health(), 0);
    // The first entry is the heal from the tap and the second the drain step that took it back to
    // 0.
    EXPECT_EQ(b.values.front(), 2);
    EXPECT_EQ(b.values[1], 0);
}

// A finger faster than the frame rate: every tap of a frame heals, however many there are.
TEST(TapGrowUITest, EveryTapWithinOneFrameHeals) {
    for (int taps : {1, 2, 3}) {
        TapBar b;
        ASSERT_TRUE(b.ui);
        for (int i = 0; i < taps; ++i) {
            engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 480}});
            // Both events are queued with no frame in between, unlike Tap(), so all the pairs
            // arrive together. Three taps must give 6, not 2.
            engine::Input::QueuePointer({0, engine::PointerEventType::Up, {270, 480}});
        }
        b.world.Frames(1);
        EXPECT_EQ(b.Health(), 2 * taps) << taps << " taps in one frame";
    }
}

TEST(TapGrowUITest, ItDrainsByThreeWhileMoreThanHalfFull) {
    // With the longer interval, four taps of two frames each add up to 8 before any drain step
    // comes due.
    TapBar b(0.5f);
    ASSERT_TRUE(b.ui);
    for (int i = 0; i < 4; ++i) b.Tap();
    EXPECT_EQ(b.Health(), 8);
    b.world.Frames(20);  // the fill has reached 0.8
    EXPECT_FLOAT_EQ(b.Fill(), 0.8f);
    EXPECT_FLOAT_EQ(game::TapGrowUI::AmountTap, 0.8f);
    b.world.Frames(70);  // three drain steps of 0.5 s
    // The first four entries are the heals 2, 4, 6 and 8, so the drain steps start at index 4.
    // They run 8 - 3 = 5, then 5 - 2 = 3, then 3 - 2 = 1.
    std::vector<float> drains(b.values.begin() + 4, b.values.end());
    ASSERT_GE(drains.size(), 3u);
    EXPECT_EQ(drains[0], 5);  // -3 above half
    EXPECT_EQ(drains[1], 3);  // -2 at exactly half
    EXPECT_EQ(drains[2], 1);
}

TEST(TapGrowUITest, APauseStopsDrainingTapsAndTheFillWhereTheyAre) {
    TapBar b;
    ASSERT_TRUE(b.ui);
    b.Tap();
    b.Tap();
    b.world.Frames(1);
    const float fill = b.Fill();
    ASSERT_GT(fill, 0);
    // Two taps give health 4 and so a target fill of 0.4. Staying below it proves the pause
    // arrives while the fill is still moving.
    ASSERT_LT(fill, 0.4f);  // mid-ease
    game::GameEvents::OnFinishTapPause.Raise();
    EXPECT_TRUE(b.ui->IsPause());
    const float health = b.Health();
    for (int i = 0; i < 3; ++i) b.Tap();
    // Far more frames than one drain interval needs, so an unpaused bar would have lost health and
    // moved its fill by now.
    b.world.Frames(30);
    EXPECT_EQ(b.Health(), health);
    EXPECT_EQ(b.Fill(), fill);
    b.world->Destroy(b.bar);
    b.world.Frames(1);
    // The event is static and outlives the world, so the bar has to unsubscribe when it is
    // destroyed.
    EXPECT_FALSE(game::GameEvents::OnFinishTapPause.HasListeners());
}

TEST(GirlSizeScreenOutlineTest, TheOutlineIsCorrectedForScreensOfAnotherHeight) {
    test::GameTestWorld world;
    auto* outline = world->CreateEntity("Outline")->AddComponent<game::GirlSizeScreenOutline>();
    engine::Json fields = {{"_coefOffset", 0.1}, {"_coefOffsetWidth", 0.2}, {"_coefOffsetDown", 0.3}};
    engine::ReadContext ctx("outline");
    engine::Fields f(ctx, fields);
    // Fills the fields by their authored names through reflection, the way content loading does.
    // The three coefficients differ so that each case shows which one was picked.
    outline->Reflect(f);
    ASSERT_FALSE(ctx.Failed()) << ctx.ErrorText();
    struct Case {
        int width, height;
        float coef;
    };
    // At 2208 high nothing is corrected. The shorter screen uses _coefOffsetDown; the taller one
    // uses _coefOffset when 1242 wide and _coefOffsetWidth when 1000 wide.
    for (Case c : {Case{1242, 2208, 0}, Case{540, 960, 0.3f}, Case{1242, 2688, 0.1f}, Case{1000, 2688, 0.2f}}) {
        SCOPED_TRACE(c.height);
        const float h = float(c.height);
        // For 540x960: (2208 - 960) / 3168 is about 0.394, less 0.3 * 2208 / 960 = 0.69 gives
        // -0.296, and doubled and added to 2 that makes about 1.408.
        const float expected =
            c.height == 2208 ? 2.0f : 2.0f + ((2208 - h) / (h + 2208) - c.coef * 2208 / h) * 2.0f;
        EXPECT_FLOAT_EQ(outline->BlendMinFor(c.width, c.height, 2), expected);
    }
}

}  // namespace
