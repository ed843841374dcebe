// The settings window, the pause overlay and the first-run hint in the real game, pressed where a
// person would press them.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/pause.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/ui/hold_drag_hint.h"
#include "game/ui/pause_menu.h"
#include "game/ui/ui.h"
#include "support/game_test_world.h"

namespace game {
namespace {

// Paths from a scene root down. The settings window and the pause overlay have separate switch
// buttons for the same two saved settings.
constexpr const char* kGear = "Canvas/StartPanel/Settings/SettingsButton";
constexpr const char* kSettingsSound = "Canvas/StartPanel/Settings/SettingsWindow/Switches/Sound/Switch";
constexpr const char* kSettingsVibration = "Canvas/StartPanel/Settings/SettingsWindow/Switches/Vibration/Switch";
constexpr const char* kPauseSound = "Pause/Overlay/Card/Switches/Sound/Switch";
constexpr const char* kPauseVibration = "Pause/Overlay/Card/Switches/Vibration/Switch";
constexpr const char* kResume = "Pause/Overlay/Card/ResumeButton";
constexpr const char* kTapToPlay = "Canvas/StartPanel/TapToPlay";

class DesktopPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the scene loads, so the game already finds it when it starts.
        Saves::PrivacyPolicy().SetValue(1);
        ASSERT_TRUE(world->LoadScene(0));
        ASSERT_TRUE(WaitForStartPanel());
    }
    // Returns false if the start panel has not come up within the limit, so callers assert on it.
    // The instance is tested first because there may be no UI yet while a scene is starting.
    bool WaitForStartPanel() {
        bool ok = world->StepUntil(
            [] { return UI::Instance() && UI::Instance()->CurrentPanelId() == int(PanelId::StartPanel); }, 600);
        // The panel id can change before the panel has settled, so a few more frames pass before
        // anything is pressed.
        world.Frames(3);
        return ok;
    }
    // Press and release get a frame each, so a following call counts as a new press. One call
    // opens the overlay and the next closes it.
    void Esc() {
        engine::Input::QueueKey("Escape", true);
        world.Frames(1);
        engine::Input::QueueKey("Escape", false);
        world.Frames(1);
    }
    bool Pressable(const char* path) { return world.ButtonCentre(path).has_value(); }
    // Empty when there is no image or no sprite, which then fails against either toggle name. The
    // path itself must exist, since the entity is used unchecked.
    std::string Picture(const char* path) {
        auto* image = world->Find(path)->GetComponent<engine::Image>();
        return image && image->sprite ? image->sprite->name : "";
    }
    // Game seconds that pass over half a second of frames.
    float GameTimeOver30Frames() {
        // The difference is near 0.5 while the game runs and exactly 0 while it is paused; the
        // tests ask for more than 0.4 to leave room for rounding and frame timing.
        float before = engine::Time::TimeSinceStart();
        world.Frames(30);
        return engine::Time::TimeSinceStart() - before;
    }

    test::GameTestWorld world;
};

TEST_F(DesktopPanelsTest, TheGearOpensSettingsWhoseSwitchesApplyAtOnceAndAgreeWithThePauseOverlay) {
    int connectionChecks = 0;
    engine::Subscription counting = GameEvents::OnInternetConnection.Listen([&] { ++connectionChecks; });
    EXPECT_FALSE(Pressable(kSettingsSound)) << "closed at first";
    world.Click(kGear);
    world.Frames(20);  // its animator shows the window as it enters its open state; the window pops in
    EXPECT_EQ(connectionChecks, 1) << "the settings button runs the connection check";
    ASSERT_TRUE(Pressable(kSettingsSound));
    ASSERT_TRUE(Pressable(kSettingsVibration));
    EXPECT_EQ(Picture(kSettingsSound), "toggle_on");

    world.Click(kSettingsSound);
    EXPECT_EQ(Saves::SoundSetting().Value(), 0);
    EXPECT_EQ(engine::Audio::MasterVolume(), 0) << "silent at once";
    EXPECT_EQ(Picture(kSettingsSound), "toggle_off");
    world.Click(kSettingsVibration);
    EXPECT_EQ(Saves::VibrationSetting().Value(), 0);
    EXPECT_EQ(Picture(kSettingsVibration), "toggle_off");
    // A press that went through to TapToPlay would have moved the game on to GamePlayPanel.
    EXPECT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::StartPanel)) << "pressing the settings starts no run";
    EXPECT_EQ(Saves::LevelCountTapToPlay().Value(), 0);

    Esc();
    EXPECT_EQ(Picture(kPauseSound), "toggle_off") << "one setting, one look";
    EXPECT_EQ(Picture(kPauseVibration), "toggle_off");
    // The sound goes from 0 back to 1 through the other button, which shows that both work on one
    // saved value; vibration stays off.
    world.Click(kPauseSound);
    EXPECT_EQ(Saves::SoundSetting().Value(), 1);
    EXPECT_EQ(engine::Audio::MasterVolume(), 1);
    Esc();
    // The settings window was left open under the overlay, so its switch has to follow a change it
    // did not make itself.
    EXPECT_EQ(Picture(kSettingsSound), "toggle_on");

    world.Click(kGear);
    world.Frames(2);
    EXPECT_FALSE(Pressable(kSettingsSound)) << "the gear closes it again";
    EXPECT_TRUE(Pressable(kTapToPlay));
}

// Each round begins and ends with the game running on the start panel, so the ways back can share
// one loop and a failure in one is named by its trace.
TEST_F(DesktopPanelsTest, EscPausesBehindTheOverlayAndEveryWayBackResumes) {
    struct Way {
        const char* name;
        std::function<void()> resume;
    };
    // The lambdas refer to the fixture and are called only within this test.
    const Way ways[] = {
        {"Esc", [&] { Esc(); }},
        {"the resume button", [&] { world.Click(kResume); }},
        {"a click beside the card", [&] { world.ClickAt({15, 15}); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Shows that the clock runs before the pause, so the zero measured below is the work of
        // the overlay and not of a clock that never moved.
        EXPECT_GT(GameTimeOver30Frames(), 0.4f);
        Esc();
        ASSERT_TRUE(PauseMenu::Instance()->IsShown());
        EXPECT_TRUE(engine::Pause::Has(engine::PauseReason::Game));
        // The state dump names the overlay while it is shown and holds null once it is gone.
        EXPECT_EQ(engine::StateDump::Build()["panels"]["overlay"], "Pause");
        EXPECT_EQ(GameTimeOver30Frames(), 0) << "the game clock stands still";
        EXPECT_TRUE(engine::Audio::Paused()) << "and the sound is held";
        EXPECT_FALSE(Pressable(kTapToPlay)) << "the overlay covers the game";
        world.ClickAt({270, 480});  // on the card: neither the run nor a resume
        EXPECT_TRUE(PauseMenu::Instance()->IsShown());
        EXPECT_EQ(Saves::LevelCountTapToPlay().Value(), 0);

        way.resume();
        EXPECT_FALSE(PauseMenu::Instance()->IsShown());
        EXPECT_FALSE(engine::Pause::IsPaused());
        EXPECT_EQ(engine::StateDump::Build()["panels"]["overlay"], nullptr);
        EXPECT_GT(GameTimeOver30Frames(), 0.4f);
        EXPECT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::StartPanel)) << "the click that resumed started nothing";
    }
}

// Whatever unloads the game while it is paused (a restart, the scene changing) does not leave the
// game clock standing with no overlay to resume from.
TEST_F(DesktopPanelsTest, TheOverlayTakesItsPauseAlongWhenItsSceneGoes) {
    // The pause is static state that a scene change does not reset by itself, so the overlay has
    // to release it as its scene unloads.
    Esc();
    ASSERT_TRUE(engine::Pause::IsPaused());
    ASSERT_TRUE(world->LoadScene(1));
    ASSERT_TRUE(WaitForStartPanel());
    EXPECT_FALSE(engine::Pause::IsPaused());
    // Asked for again after the load, as the menu of the first scene went with it.
    EXPECT_FALSE(PauseMenu::Instance()->IsShown());
    EXPECT_GT(GameTimeOver30Frames(), 0.4f);
}

TEST_F(DesktopPanelsTest, TheHandShowsHowToPlayUntilAFirstRunEnds) {
    EXPECT_EQ(world->Find("Canvas/StartPanel/TapToPlay/Label")->GetComponent<engine::Text>()->text,
              "HOLD TO RUN\nDRAG TO STEER");
    auto* hint = world->Find("Canvas/StartPanel/HoldDragHint")->GetComponent<HoldDragHint>();
    ASSERT_TRUE(hint->IsShowing());
    auto* hand = world->Find("Canvas/StartPanel/HoldDragHint/Group/Hand")->GetComponent<engine::RectTransform>();
    // Over a loop and a half the hand presses, goes to both sides and lets go.
    float left = 0, right = 0, smallest = 1, largest = 0;
    // Offsets are measured from where the hand is now, so the limits below hold wherever the hint
    // is placed: from a home of 20, an x of -150 counts as -170.
    const float home = hand->AnchoredPosition().x;
    // Half a second is 30 frames, so this is four seconds. Sampling each frame catches the
    // extremes without knowing when in the loop they come.
    for (int i = 0; i < 240; ++i) {
        world.Frames(1);
        left = std::min(left, hand->AnchoredPosition().x - home);
        right = std::max(right, hand->AnchoredPosition().x - home);
        smallest = std::min(smallest, hand->GetTransform().LocalScale().x);
        largest = std::max(largest, hand->GetTransform().LocalScale().x);
    }
    EXPECT_LT(left, -150);
    EXPECT_GT(right, 150);
    EXPECT_LT(smallest, 0.9f) << "pressed";
    EXPECT_NEAR(largest, 1, 1e-3) << "and let go";
    Esc();
    const float before = hand->AnchoredPosition().x;
    world.Frames(10);
    EXPECT_NE(hand->AnchoredPosition().x, before) << "real time: it goes on while paused";
    Esc();

    // The overlay has to be closed before this click, since it covers TapToPlay.
    world.Click(kTapToPlay);
    ASSERT_EQ(UI::Instance()->CurrentPanelId(), int(PanelId::GamePlayPanel));
    EXPECT_EQ(Saves::FirstRunPlayed().Value(), 0) << "started is not played";
    // Raised directly, so the run ends without being played out. The record is written at the end
    // of a run, and a loss is enough.
    GameEvents::OnGameLose.Raise();
    EXPECT_EQ(Saves::FirstRunPlayed().Value(), 1);

    ASSERT_TRUE(world->LoadScene(1));
    ASSERT_TRUE(WaitForStartPanel());
    // Looked up afresh, because the pointers taken above belong to the scene that was replaced.
    // The saved record carries over and hides the hand, while the label keeps its text.
    EXPECT_FALSE(world->Find("Canvas/StartPanel/HoldDragHint")->GetComponent<HoldDragHint>()->IsShowing());
    EXPECT_EQ(world->Find("Canvas/StartPanel/TapToPlay/Label")->GetComponent<engine::Text>()->text,
              "HOLD TO RUN\nDRAG TO STEER");
}

}  // namespace
}  // namespace game
