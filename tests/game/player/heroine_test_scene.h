#pragma once
// A small game scene built in code for the heroine's tests: a long flat road, the state machine,
// touch steering and the authored camera rig, and the real heroine template placed at a respawn
// point. Pointer helpers feed the engine's input like a finger would.
#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/player/camera_controller.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/states/player_system.h"
#include "support/game_test_world.h"

namespace test {

struct HeroineScene {
    GameTestWorld world;
    game::PlayerSystem* system = nullptr;
    game::TouchInput* touch = nullptr;
    game::CameraController* camera = nullptr;
    game::PlayerHandler* player = nullptr;
    engine::Entity* respawn = nullptr;

    explicit HeroineScene(TestWorldOptions options = {}) : world(std::move(options)) {
        Box("Road", {0, -0.5f, 150}, {8, 1, 400}, {0, 0, 0});
        respawn = world->CreateEntity("Respawn");
        respawn->SetTag("Respawn");
        auto* machine = world->CreateEntity("PlayerSystem");
        system = machine->AddComponent<game::PlayerSystem>();
        system->SetPlayerSettings(engine::Assets::Load<game::PlayerSettings>("settings/player_settings.json"));
        touch = machine->AddComponent<game::TouchInput>();
        touch->SetTouchSettings(engine::Assets::Load<game::TouchSettings>("settings/touch_settings.json"));
        engine::Entity* rig = engine::Instantiate("camera/game_camera_rig.json");
        camera = rig ? rig->GetComponentInChildren<game::CameraController>() : nullptr;
        system->SetTouchInput(touch);
        system->SetCameraController(camera);
    }

    // A static box on the road layer; rotation in Euler degrees.
    engine::Entity* Box(const char* name, engine::Vec3 position, engine::Vec3 size, engine::Vec3 rotation) {
        auto* e = world->CreateEntity(name);
        e->SetLayer(engine::Layers::NameToLayer("Road"));
        e->GetTransform().SetPosition(position);
        e->GetTransform().SetEulerAngles(rotation);
        e->AddComponent<engine::BoxCollider>()->SetSize(size);
        return e;
    }

    // The heroine as the game manager places her, settled on the road.
    game::PlayerHandler* Spawn(engine::Vec3 at = {0, 0, 0}) {
        respawn->GetTransform().SetPosition(at);
        auto tpl = engine::Assets::LoadTemplate("player/heroine.json");
        EXPECT_TRUE(tpl);
        const auto& s = *system->GetPlayerSettings();
        player = game::PlayerHandler::CreatePlayer(*tpl, {float(s.MaxXP()), float(s.MinXp())}, system,
                                                   &respawn->GetTransform());
        EXPECT_TRUE(player);
        system->Setup(player);
        touch->SetPlayerTransform(&player->GetTransform());
        if (camera) camera->Setup(player, respawn->GetTransform().LocalPosition());
        world.Frames(3);
        return player;
    }

    engine::Vec3 Position() const { return player->GetTransform().Position(); }
    std::string State() const { return system->GetCurrentState() ? system->GetCurrentState()->Name() : ""; }

    static engine::Vec2 Center() { return {270, 480}; }
    void Down(engine::Vec2 p = Center()) { engine::Input::QueuePointer({0, engine::PointerEventType::Down, p}); }
    void Move(engine::Vec2 p) { engine::Input::QueuePointer({0, engine::PointerEventType::Move, p}); }
    void Up(engine::Vec2 p = Center()) { engine::Input::QueuePointer({0, engine::PointerEventType::Up, p}); }

    // Tap to start, then keep the finger down.
    void StartRunning() {
        game::GameEvents::OnGameStart.Raise();
        Down();
        world.Frames(3);
    }
};

}  // namespace test
