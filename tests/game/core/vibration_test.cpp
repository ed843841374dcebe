/*
 * Checks that a vibration pattern respects its delay and the player's setting, and that the button
 * flips that setting. A recording device stands in for the real one, so tests read what was played
 * from its list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/core/haptics.h"
#include "game/core/saves/saves.h"
#include "game/core/vibration_config.h"
#include "game/core/vibro_button.h"
#include "support/game_test_world.h"

namespace {

struct RecordingHaptics : game::IHaptics {
    void Play(game::HapticTypes type) override { played.push_back(type); }
    std::vector<game::HapticTypes> played;
};

class VibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::Haptics::SetDevice(&device);
        // The two platforms get different kinds so that the test can tell which one was used.
        pattern.vibroTypeIos = game::HapticTypes::Success;
        pattern.vibroTypeAndroid = game::HapticTypes::LightImpact;
        pattern.vibrationDelayAndroid = 0.5f;
    }
    // The device is a member of the fixture, so the global pointer to it must be cleared before it
    // is destroyed.
    void TearDown() override { game::Haptics::SetDevice(nullptr); }
    test::GameTestWorld world;
    RecordingHaptics device;
    game::VibrationConfig pattern;
};

TEST_F(VibrationTest, PatternPlaysItsAndroidKindAtMostOncePerDelay) {
    for (int i = 0; i < 60; ++i) {  // every frame for one second of game time
        pattern.Vibrate();
        world.Frames(1);
    }
    // One plays at 0 s and one at about 0.5 s; a third would be due at 1.0 s, but the last call
    // comes at 59/60 s.
    ASSERT_EQ(device.played.size(), 2u);
    EXPECT_EQ(device.played[0], game::HapticTypes::LightImpact);
}

TEST_F(VibrationTest, SwitchedOffPlaysNothingAndKeepsItsGate) {
    game::Saves::VibrationSetting().SetValue(0);
    world.Frames(30);
    pattern.Vibrate();
    EXPECT_TRUE(device.played.empty());
    // A refused call must not move the gate, or the first vibration after switching on could be
    // swallowed.
    EXPECT_EQ(pattern.allowVibroTime, 0);
    game::Saves::VibrationSetting().SetValue(1);
    pattern.Vibrate();
    EXPECT_EQ(device.played.size(), 1u);
    EXPECT_NEAR(pattern.allowVibroTime, engine::Time::TimeSinceStart() + 0.5f, 1e-5f);
}

TEST_F(VibrationTest, ButtonFlipsTheStoredSettingAndItsPicture) {
    auto* e = world->CreateEntity("Vibro");
    auto* image = e->AddComponent<engine::Image>();
    auto* button = e->AddComponent<game::VibroButton>();
    world.Frames(1);
    button->OnClick();
    EXPECT_EQ(game::Saves::VibrationSetting().Value(), 0);
    button->OnClick();
    EXPECT_EQ(game::Saves::VibrationSetting().Value(), 1);
    EXPECT_EQ(image->sprite, nullptr);  // missing pictures are skipped
}

}  // namespace
