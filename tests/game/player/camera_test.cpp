#include <gtest/gtest.h>

#include "engine/camera/camera_extensions.h"
#include "engine/core/log.h"
#include "game/player/finish_camera_controller.h"
#include "heroine_test_scene.h"

namespace {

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
    scene.camera->SetGameCameraSettings(settings);
    scene.Spawn();
    auto* recomposer = scene.camera->Recomposer();
    ASSERT_TRUE(recomposer);
    EXPECT_FLOAT_EQ(recomposer->pan, 0);

    int lines = 0;
    const int token = engine::Log::AddListener([&](engine::LogLevel, std::string_view s) { lines += s == "JumpEnd"; });
    scene.camera->SwitchState(game::PlayerStates::JumpEnd);
    scene.camera->SwitchState(game::PlayerStates::JumpEnd);  // already current: nothing, not even a log line
    engine::Log::RemoveListener(token);
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::JumpEnd);

    while (recomposer->pan == 0) scene.world.Frames(1);
    EXPECT_NEAR(recomposer->pan, 0.6f, 1e-5f);  // one physics step of 0.02 s toward 10
}

TEST(CameraTest, AStateWhoseNameIsTheCurrentKeyChangesNothing) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.camera->SwitchState(game::PlayerStates::PhysicsMovement);
    int lines = 0;
    const int token = engine::Log::AddListener([&](engine::LogLevel, std::string_view s) { lines += s == "PhysicsMovement"; });
    scene.StartRunning();
    engine::Log::RemoveListener(token);
    EXPECT_EQ(scene.State(), "PhysicsMovement");
    EXPECT_EQ(lines, 0);
}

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
