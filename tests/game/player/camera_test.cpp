/*
 * Checks how the game camera follows the player's states and when the finish fight begins. The
 * camera tests build the whole heroine scene, switch states directly or by a tap, and read the
 * outcome from the recomposer's pan, from log lines or from her projected position. The finish
 * test needs only a bare world and counts a global event. Time advances only when a test steps the
 * world.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_extensions.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "game/player/finish_camera_controller.h"
#include "heroine_test_scene.h"

namespace {

// Makes one settings entry that ties a state key to a pan angle; the other fields keep their
// defaults.
std::shared_ptr<game::CameraStateSettings> Record(game::PlayerStates key, float pan) {
    auto r = std::make_shared<game::CameraStateSettings>();
    r->statePosition = key;
    r->pan = pan;
    return r;
}

TEST(CameraTest, SwitchingKeysAndEasingThePan) {
    test::HeroineScene scene;
    ASSERT_TRUE(scene.camera);
    auto settings = std::make_shared<game::GameCameraSettings>();
    settings->_cameraStateSettings = {Record(game::PlayerStates::None, 0), Record(game::PlayerStates::JumpEnd, 10)};
    // Replaced before Spawn, because Spawn runs the camera's Setup.
    scene.camera->SetGameCameraSettings(settings);
    scene.Spawn();
    auto* recomposer = scene.camera->Recomposer();
    ASSERT_TRUE(recomposer);
    EXPECT_FLOAT_EQ(recomposer->pan, 0);

    int lines = 0;
    // Adds 1 only for a line that is exactly the state's name, so unrelated logging does not
    // disturb the count.
    const int token = engine::Log::AddListener([&](engine::LogLevel, std::string_view s) { lines += s == "JumpEnd"; });
    scene.camera->SwitchState(game::PlayerStates::JumpEnd);
    scene.camera->SwitchState(game::PlayerStates::JumpEnd);  // already current: nothing, not even a log line
    // The listener holds a reference to the local counter, so it must be gone before the test
    // returns.
    engine::Log::RemoveListener(token);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::JumpEnd);

    while (recomposer->pan == 0) scene.world.Frames(1);
    // The loop stops at the first change because a frame need not contain a physics step. That
    // step covers 6 percent of the way from 0 to 10.
    EXPECT_NEAR(recomposer->pan, 0.6f, 1e-5f);  // one physics step of 0.02 s toward 10
}

TEST(CameraTest, AStateWhoseNameIsTheCurrentKeyChangesNothing) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.camera->SwitchState(game::PlayerStates::PhysicsMovement);
    int lines = 0;
    // Added after the manual switch, whose own log line must not be counted. Running then asks for
    // the key that is already current.
    const int token = engine::Log::AddListener([&](engine::LogLevel, std::string_view s) { lines += s == "PhysicsMovement"; });
    scene.StartRunning();
    engine::Log::RemoveListener(token);
    EXPECT_EQ(scene.State(), "PhysicsMovement");
    EXPECT_EQ(lines, 0);
}

// The first tap swings the view from the start shot (in front of her, looking back) to the running
// shot behind her; all along the way she stays on screen.
TEST(CameraTest, TheBlendAfterTheFirstTapKeepsHerInFrame) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.world.Frames(5);
    const engine::Camera* view = engine::Camera::Main();
    ASSERT_TRUE(view);
    auto* brain = view->GetEntity().GetComponent<engine::CameraBrain>();
    ASSERT_TRUE(brain);
    // Projects three heights on her body and wants each inside a 5 percent margin of the view. The
    // depth check is needed as well, since a point behind the camera can still project to
    // coordinates within range.
    const auto inFrame = [&](const char* when) {
        for (float height : {0.2f, 0.8f, 1.4f}) {  // feet, behind, head
            const engine::Vec3 v = view->WorldToViewportPoint(scene.Position() + engine::Vec3{0, height, 0});
            EXPECT_GT(v.z, 0) << when << ", height " << height;
            EXPECT_TRUE(v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f)
                << when << ", height " << height << ": viewport (" << v.x << ", " << v.y << ")";
        }
    };
    inFrame("on the start panel");
    scene.StartRunning();
    EXPECT_TRUE(brain->IsBlending());
    int frames = 0;
    // The cap of 120 keeps a blend that never ends from hanging the test; the check after the loop
    // then reports it.
    while (brain->IsBlending() && frames < 120) {
        scene.world.Frames(1);
        inFrame(("blend frame " + std::to_string(++frames)).c_str());
    }
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_GT(frames, 30);  // a blend, not a cut
    inFrame("running");
}

// The first 4 seconds outlast the delay, so they prove it is not counted from creation. After Init
// the fight must start between 2.9 and 3.2 seconds, and the last 4 seconds show that it does not
// repeat.
TEST(FinishCameraTest, TheFightStartsOnceTheDelayAfterInitHasPassed) {
    test::GameTestWorld world;
    int fights = 0;
    game::GameEvents::OnFightJiggleGame.Subscribe([&] { ++fights; });
    auto* finish = world->CreateEntity("FinishCamera")->AddComponent<game::FinishCameraController>();
    world.Seconds(4);
    EXPECT_EQ(fights, 0);  // not before the finish line calls Init
    finish->Init();
    world.Seconds(2.9f);
    EXPECT_EQ(fights, 0);
    world.Seconds(0.3f);
    EXPECT_EQ(fights, 1);
    world.Seconds(4);
    EXPECT_EQ(fights, 1);
}

}  // namespace
