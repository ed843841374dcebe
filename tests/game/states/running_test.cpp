#include <gtest/gtest.h>

#include <cmath>

#include "../player/heroine_test_scene.h"
#include "engine/camera/virtual_camera.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/render/camera.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_assets.h"
#include "game/core/scenery/smooth_fixed_update.h"
#include "game/player/surface_slider.h"
#include "game/states/hit_states.h"
#include "game/states/physics_movement.h"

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
    EXPECT_NEAR((to.z - from.z) / 2, speed, 0.1f);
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

// Downhill the forward step keeps its plain factor, and she follows the road down instead of
// being pushed into it (a push into a slope would come back out as extra forward speed).
TEST(RunningTest, DownhillSheRunsAtTheForwardStepOnTheRoad) {
    test::HeroineScene scene;
    const float angle = 12;
    engine::Entity* ramp = scene.Box("Ramp", {0, 0, 600}, {8, 1, 80}, {angle, 0, 0});
    const engine::Transform& t = ramp->GetTransform();
    const engine::Vec3 normal = t.Up();
    const engine::Vec3 surfacePoint = t.Position() + normal * 0.5f;
    const engine::Vec3 onTop = surfacePoint - t.Forward() * 30.0f;
    scene.Spawn(onTop + engine::Vec3{0, 0.02f, 0});
    scene.StartRunning();
    ASSERT_EQ(scene.State(), "PhysicsMovement");
    scene.world.Seconds(0.3f);
    ASSERT_NEAR(glm::dot(scene.player->GetSurfaceSlider()->Normal(), normal), 1, 1e-3f);

    const auto& s = *scene.system->GetPlayerSettings();
    const engine::Vec3 p = scene.player->GetSurfaceSlider()->Project(engine::Math::Forward);
    const float expected = p.z * s.SpeedForward();  // units per second, no uphill factor
    const engine::Vec3 from = scene.Position();
    scene.world.Seconds(2);
    const engine::Vec3 to = scene.Position();
    EXPECT_NEAR((to.z - from.z) / 2, expected, expected * 0.02f);
    EXPECT_LT(to.y, from.y - 1);                                     // she went down the slope...
    EXPECT_NEAR(glm::dot(to - surfacePoint, normal), 0, 0.05f);      // ...standing on it
    EXPECT_EQ(scene.State(), "PhysicsMovement");
}

// Solid geometry stops her, head-on or from the side, however long she pushes against it.
TEST(RunningTest, SolidGeometryStopsHer) {
    struct Case {
        const char* name;
        engine::Vec3 position, size;  // of the fixture, on the obstacle layer
        float dragPerFrame;           // pixels to the right per frame
        bool alongZ;                  // the blocked axis: z (head-on) or x (sideways)
        float limit;                  // her collider must stay short of this coordinate
    };
    const Case cases[] = {
        {"a thin bar across the road", {0, 0.6f, 4}, {8, 0.15f, 0.15f}, 0, true, 4 - 0.075f - 0.3f},
        {"a wall across the road", {0, 1.25f, 4}, {8, 2.5f, 0.3f}, 0, true, 4 - 0.15f - 0.3f},
        {"a wall along the road", {0.9f, 1.25f, 10}, {0.3f, 2.5f, 30}, 6, false, 0.9f - 0.15f - 0.3f},
        // One step of this drag is longer than she is wide.
        {"a thin wall along the road, flicked at", {0.9f, 1.25f, 10}, {0.05f, 2.5f, 30}, 40, false, 0.9f - 0.025f - 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeroineScene scene;
        engine::Entity* wall = scene.Box("Wall", c.position, c.size, {0, 0, 0});
        wall->SetLayer(engine::Layers::NameToLayer("Obstacle"));
        scene.Spawn();
        scene.StartRunning();
        engine::Vec2 finger = test::HeroineScene::Center();
        float furthest = -1e9f;
        for (int frame = 0; frame < 180; ++frame) {
            finger.x += c.dragPerFrame;
            scene.Move(finger);
            scene.world.Frames(1);
            furthest = std::max(furthest, c.alongZ ? scene.Position().z : scene.Position().x);
        }
        // Contacts are found where she stands at the start of a step: she may lean into the
        // geometry by up to one step's travel (0.1), never further.
        EXPECT_LT(furthest, c.limit + 0.1f);
        EXPECT_GT(furthest, c.limit - 0.1f);  // she got there
        EXPECT_EQ(scene.State(), "PhysicsMovement");
        EXPECT_NEAR(scene.Position().y, 0, 0.05f);  // not climbing it either
        if (!c.alongZ) {
            EXPECT_GT(scene.Position().z, 12);  // still running along it
        }
    }
}

// Gravity acts whatever she is doing: a drop of 2 units takes well under a second, and she then
// stands on the road.
TEST(RunningTest, DroppedFromTwoUnitsSheLandsWithinASecond) {
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "standing");
        test::HeroineScene scene;
        scene.Spawn({0, 2, 0});
        game::GameEvents::OnGameStart.Raise();
        if (running) scene.Down();
        float landedAt = -1;
        for (int frame = 0; frame < 60 && landedAt < 0; ++frame) {
            scene.world.Frames(1);
            if (scene.Position().y < 0.05f) landedAt = frame / 60.0f;
        }
        EXPECT_GE(landedAt, 0) << "still at " << scene.Position().y << " after a second";
        EXPECT_LT(landedAt, 1);
        scene.world.Seconds(0.5f);
        EXPECT_NEAR(scene.Position().y, 0, 0.05f);
        EXPECT_EQ(scene.State(), running ? "PhysicsMovement" : "IdleState");
    }
}

TEST(RunningTest, TheCameraFollowsHerSidewaysExactly) {
    test::HeroineScene scene;
    ASSERT_TRUE(scene.camera);
    scene.Spawn({0.7f, 0, 0});
    auto* smooth = scene.player->GetComponentInChildren<game::SmoothFixedUpdate>();
    ASSERT_TRUE(smooth);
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
        // Her drawn figure, which runs a little ahead of the body between physics steps.
        EXPECT_NEAR(engine::Camera::Main()->GetTransform().Position().x, smooth->DrawnPosition().x, 1e-4f) << frame;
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

// The authored touch settings give a forward direction whether the finger is down or not, so it is
// the lifted finger that lets the belt carry her back.
TEST(RunningTest, OnABeltSheRunsAtItsSpeedAndIsCarriedBackWhileSheLetsGo) {
    test::HeroineScene scene;
    scene.Spawn();
    scene.StartRunning();
    game::SneakEventArgs belt{3, 2.5f, {}};
    belt.InfSneak.AnimationState = game::AnimationState::RunTreadmill;
    belt.InfSneak.AnimationParametrs = game::AnimationParametrs::RunWin;
    belt.InfSneak.SpeedAnimation = 1;
    scene.player->OnSneakPlayer.Raise(belt);
    const float back = scene.system->GetPlayerSettings()->SpeedForwardTreadmillDown();
    ASSERT_LT(back, 0);

    float z = scene.Position().z;
    scene.world.Seconds(1);
    EXPECT_NEAR(scene.Position().z - z, belt.SpeedForward, 0.1f) << "holding, she runs at the belt's speed";

    scene.Up();
    scene.world.Frames(2);
    z = scene.Position().z;
    scene.world.Seconds(1);
    EXPECT_EQ(scene.State(), "PhysicsMovement") << "on the belt a lifted finger does not stop her";
    EXPECT_NEAR(scene.Position().z - z, back * belt.SpeedForward, 0.1f) << "carried back";
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::PhysicsMovement);

    scene.Down();
    scene.world.Frames(2);
    z = scene.Position().z;
    scene.world.Seconds(1);
    EXPECT_NEAR(scene.Position().z - z, belt.SpeedForward, 0.1f) << "holding again, she runs on";

    // Off the belt a lifted finger stops her where she is.
    scene.player->OnNotSneakPlayer.Raise();
    scene.Up();
    scene.world.Frames(2);
    EXPECT_EQ(scene.State(), "IdleState");
    z = scene.Position().z;
    scene.world.Seconds(0.5f);
    EXPECT_NEAR(scene.Position().z, z, 0.01f);
}

// In the second growth variant the style follows the growth target; a thin body (its target on
// the thin shape) takes the lightest style, never the heavy ones of a big behind.
TEST(RunningTest, SecondGrowthVariantThinBodiesRunTheLightStyle) {
    struct Case {
        float health;
        int runId;
    };
    const Case cases[] = {{-1, 0}, {-2, 0}, {2, 1}, {8, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        test::HeroineScene scene;
        game::Saves::ValueGrowAss().SetValue("butt_new");
        scene.Spawn();
        scene.StartRunning();
        scene.player->HealthUpate(c.health);
        scene.world.Seconds(0.5f);  // past the blend-shape easing
        ASSERT_EQ(scene.State(), "PhysicsMovement");
        EXPECT_EQ(scene.system->FindState<game::PhysicsMovement>()->RunId(), c.runId);
    }
}

// The game manager's start of play, end to end: the level is in the scene, the manager places her
// at the respawn point through the player subsystem's spawner, with its own player settings, state
// machine, steering and follow camera, and the first tap lets her run.
TEST(StartOfPlayTest, FromLevelLoadToTheFirstRun) {
    test::HeroineScene scene;
    scene.respawn->GetTransform().SetPosition({0.5f, 0, 3});
    int loads = 0;
    game::GameEvents::OnGameLoad.Subscribe([&] { ++loads; });
    auto* manager = scene.world->CreateEntity("GameManager");
    auto* assets = manager->AddComponent<game::GameAssets>();
    assets->PfPlayerTransform = engine::Assets::LoadTemplate("player/heroine.json");
    auto* gm = manager->AddComponent<game::GameManager>();
    // The manager's record, not the state machine's, sets her health range.
    auto settings = std::make_shared<game::PlayerSettings>(*scene.system->GetPlayerSettings());
    const engine::Json range{{"_maxXP", 7}, {"_minXP", -3}};
    engine::ReadContext read("test");
    engine::Fields fields(read, range);
    settings->Reflect(fields);
    gm->SetPlayerSettings(settings);
    gm->SetPlayerSystem(scene.system);
    gm->SetTouchInput(scene.touch);
    gm->SetCameraFollow(scene.camera);
    scene.world.Frames(2);

    ASSERT_EQ(loads, 1);
    auto* player = dynamic_cast<game::PlayerHandler*>(gm->PlayerHandler());
    ASSERT_TRUE(player);
    scene.player = player;
    EXPECT_EQ(scene.system->Player(), player);
    EXPECT_EQ(scene.touch->PlayerTransform(), &player->GetTransform());
    EXPECT_NEAR(glm::distance(player->GetTransform().Position(), engine::Vec3(0.5f, 0, 3)), 0, 0.05f);
    EXPECT_FLOAT_EQ(player->GetHealthSystem()->GetMaxHealth(), 7);
    EXPECT_FLOAT_EQ(player->GetHealthSystem()->GetMinHealth(), -3);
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
