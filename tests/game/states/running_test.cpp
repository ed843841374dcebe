#include <gtest/gtest.h>

#include <cmath>

#include "../player/heroine_test_scene.h"
#include "engine/camera/virtual_camera.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/render/camera.h"
#include "game/core/game_assets.h"
#include "game/core/game_manager.h"
#include "game/player/surface_slider.h"
#include "game/states/physics_movement.h"
#include "game/states/registered_states.h"

namespace {

constexpr float kStep = 0.02f;

TEST(RunningTest, HoldingTheFingerRunsAtTheForwardSpeed) {
    test::HeroineScene scene;
    scene.Spawn();
    EXPECT_EQ(scene.State(), "IdleState");
    scene.Down();
    scene.world.Frames(10);
    EXPECT_EQ(scene.State(), "IdleState");  // no run before the tap starts the game

    scene.StartRunning();
    ASSERT_EQ(scene.State(), "PhysicsMovement");
    const float speed = scene.system->GetPlayerSettings()->SpeedForward();
    const engine::Vec3 from = scene.Position();
    scene.world.Seconds(2);
    const engine::Vec3 to = scene.Position();
    EXPECT_NEAR((to.z - from.z) / 2, speed, speed * 0.03f);
    EXPECT_NEAR(to.x, from.x, 1e-4f);
    EXPECT_NEAR(to.y, 0, 0.05f);  // on the road, not sinking or flying

    scene.Up();
    scene.world.Frames(2);  // the next physics step after the lift
    EXPECT_EQ(scene.State(), "IdleState");
    const float stopped = scene.Position().z;
    scene.world.Seconds(0.5f);
    EXPECT_NEAR(scene.Position().z, stopped, 0.01f);
}

TEST(RunningTest, DraggingRightSteersRightUpToTheTrackEdge) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.StartRunning();
    const float clamp = scene.system->GetPlayerSettings()->ClampX();
    float x = scene.Position().x, maxX = x;
    engine::Vec2 finger = test::HeroineScene::Center();
    bool movedRight = false;
    for (int frame = 0; frame < 120; ++frame) {
        finger.x += 6;
        scene.Move(finger);
        scene.world.Frames(1);
        const float now = scene.Position().x;
        movedRight |= now > x + 1e-4f;
        EXPECT_GE(now, x - 1e-5f) << "frame " << frame;
        x = now;
        maxX = std::max(maxX, now);
    }
    EXPECT_TRUE(movedRight);
    EXPECT_LE(maxX, clamp + 1e-5f);
    EXPECT_NEAR(x, clamp, 1e-4f);
    EXPECT_EQ(scene.State(), "PhysicsMovement");
}

// Frames outnumber physics steps (60 to 50): a drag made in a frame that no step follows directly
// still steers with the next step.
TEST(RunningTest, EveryPixelOfASparseDragSteers) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.StartRunning();
    engine::Vec2 finger = test::HeroineScene::Center();
    const float x0 = scene.Position().x;
    float expected = 0;
    for (int i = 0; i < 6; ++i) {
        finger.x += 2;
        scene.Move(finger);
        const float f = engine::Math::InverseLerp(-5.4f, 5.4f, finger.x - test::HeroineScene::Center().x);
        expected += 2 * (f < 0.5f ? 1 - f : f) * kStep * scene.system->GetPlayerSettings()->SpeedSide();
        scene.world.Frames(1 + i % 3);  // some of these frames have no physics step
    }
    scene.world.Frames(3);
    EXPECT_NEAR(scene.Position().x - x0, expected, 1e-3f);
}

// A drag made while a state that does not steer is current (knocked down) is not saved up for the
// running state: back on her feet with the finger resting, she keeps her line.
TEST(RunningTest, ADragWhileNotSteeringDoesNotJumpHerSidewaysLater) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.StartRunning();
    scene.system->SwitchState<game::StandUpState>();
    engine::Vec2 finger = test::HeroineScene::Center();
    for (int i = 0; i < 5; ++i) {
        finger.x += 20;
        scene.Move(finger);
        scene.world.Frames(3);
    }
    const float x0 = scene.Position().x;
    scene.system->SwitchState<game::PhysicsMovement>();
    scene.world.Frames(5);
    ASSERT_EQ(scene.State(), "PhysicsMovement");
    EXPECT_NEAR(scene.Position().x, x0, 1e-4f);
}

TEST(RunningTest, UphillMultipliesTheForwardStep) {
    test::HeroineScene scene;
    // A 10 degree ramp away from the flat road; she starts on its surface.
    const float angle = 10;
    engine::Entity* ramp = scene.Box("Ramp", {0, 0, 600}, {8, 1, 80}, {-angle, 0, 0});
    const engine::Transform& t = ramp->GetTransform();
    const engine::Vec3 normal = t.Up();
    const engine::Vec3 onTop = t.Position() + normal * 0.5f - t.Forward() * 20.0f;
    scene.Spawn(onTop + engine::Vec3{0, 0.02f, 0});
    scene.StartRunning();
    ASSERT_EQ(scene.State(), "PhysicsMovement");
    scene.world.Seconds(0.3f);
    const engine::Vec3 n = scene.player->GetSurfaceSlider()->Normal();
    EXPECT_NEAR(glm::dot(n, normal), 1, 1e-3f);

    const auto& s = *scene.system->GetPlayerSettings();
    const engine::Vec3 p = scene.player->GetSurfaceSlider()->Project(engine::Math::Forward);
    const float expectedPerStep = p.z * s.MultiplayForward() * s.SpeedForward() * kStep;
    auto* running = dynamic_cast<game::MovePhysics*>(scene.system->FindState<game::PhysicsMovement>()->GetMovement());
    ASSERT_TRUE(running);
    EXPECT_FLOAT_EQ(running->MultiplayForward(), s.MultiplayForward());
    EXPECT_NEAR(running->CurrentOffset().z, expectedPerStep, 1e-5f);
    EXPECT_FLOAT_EQ(running->CurrentOffset().y, 0);  // uphill the road lifts her, not the step
    const float z0 = scene.Position().z;
    const float y0 = scene.Position().y;
    scene.world.Seconds(1);
    // The road pushes back along its normal a little of what she moved into it each step.
    EXPECT_NEAR((scene.Position().z - z0) / 50, expectedPerStep, expectedPerStep * 0.05f);
    EXPECT_GT(scene.Position().y, y0 + 0.5f);  // she climbed
}

TEST(RunningTest, TheCameraFollowsHerSidewaysExactly) {
    test::HeroineScene scene;
    ASSERT_TRUE(scene.camera);
    scene.Spawn({0.7f, 0, 0});
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::None);
    scene.StartRunning();
    EXPECT_FALSE(scene.camera->StartCamera()->GetEntity().ActiveSelf());  // the tap turns the start shot off
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::PhysicsMovement);
    scene.world.Seconds(1.2f);  // past the blend from the start shot
    engine::Vec2 finger = test::HeroineScene::Center();
    for (int frame = 0; frame < 40; ++frame) {
        finger.x += (frame < 20 ? -5.0f : 4.0f);
        scene.Move(finger);
        scene.world.Frames(1);
        EXPECT_NEAR(engine::Camera::Main()->GetTransform().Position().x, scene.Position().x, 1e-4f) << frame;
    }
    const engine::Json dump = engine::StateDump::Build();
    EXPECT_EQ(dump["camera"]["key"], "PhysicsMovement");
    EXPECT_EQ(dump["player"]["state"], "PhysicsMovement");
    EXPECT_EQ(dump["player"]["maxHealth"], 10);
}

TEST(RunningTest, ATreadmillHurtsEveryTreadmillTime) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.StartRunning();
    game::SneakEventArgs zone{5, 5, {}};
    zone.InfSneak.AnimationState = game::AnimationState::RunTreadmill;
    zone.InfSneak.AnimationParametrs = game::AnimationParametrs::RunWin;
    zone.InfSneak.SpeedAnimation = 1;
    scene.player->OnSneakPlayer.Raise(zone);
    auto* run = scene.system->FindState<game::PhysicsMovement>();
    EXPECT_TRUE(run->IsRunning());
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::SneakMovement);
    scene.world.Seconds(1.4f);
    EXPECT_FLOAT_EQ(scene.player->GetWeight(), 0);
    scene.world.Seconds(0.2f);
    EXPECT_FLOAT_EQ(scene.player->GetWeight(), -1);
    scene.world.Seconds(1.5f);
    EXPECT_FLOAT_EQ(scene.player->GetWeight(), -2);
    scene.player->OnNotSneakPlayer.Raise();
    EXPECT_FALSE(run->IsRunning());
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::PhysicsMovement);
}

// The game manager's start of play, end to end: the level is in the scene, the manager places her
// at the respawn point through the player subsystem's spawner, and the first tap lets her run.
TEST(StartOfPlayTest, FromLevelLoadToTheFirstRun) {
    test::HeroineScene scene;
    scene.respawn->GetTransform().SetPosition({0.5f, 0, 3});
    int loads = 0;
    game::GameEvents::OnGameLoad.Subscribe([&] { ++loads; });
    auto* manager = scene.world->CreateEntity("GameManager");
    auto* assets = manager->AddComponent<game::GameAssets>();
    assets->PfPlayerTransform = engine::Assets::LoadTemplate("player/heroine.json");
    auto* gm = manager->AddComponent<game::GameManager>();
    scene.world.Frames(2);

    ASSERT_EQ(loads, 1);
    auto* player = dynamic_cast<game::PlayerHandler*>(gm->PlayerHandler());
    ASSERT_TRUE(player);
    scene.player = player;
    EXPECT_EQ(scene.system->Player(), player);
    EXPECT_EQ(scene.touch->PlayerTransform(), &player->GetTransform());
    EXPECT_NEAR(glm::distance(player->GetTransform().Position(), engine::Vec3(0.5f, 0, 3)), 0, 0.05f);
    EXPECT_FLOAT_EQ(player->GetHealthSystem()->GetMaxHealth(), 10);
    EXPECT_FLOAT_EQ(player->GetHealthSystem()->GetMinHealth(), -2);
    EXPECT_EQ(scene.State(), "IdleState");
    EXPECT_TRUE(scene.camera->StartCamera()->GetEntity().ActiveSelf());

    scene.world.Frames(30);  // standing on the start panel
    EXPECT_EQ(scene.State(), "IdleState");
    scene.StartRunning();
    EXPECT_EQ(scene.State(), "PhysicsMovement");
    scene.world.Seconds(1);
    EXPECT_GT(player->GetTransform().Position().z, 7);
}

}  // namespace
