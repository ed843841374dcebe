// One physics step of the heroine while she runs: the running state's step (four ground rays, the
// surface projection, the move, the side clamp, the facing), on a flat road with the finger held.
#include <benchmark/benchmark.h>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/saves/saves.h"
#include "game/states/player_system.h"
#include "support/test_world.h"

namespace {

void BM_HeroineRunningStep(benchmark::State& state) {
    test::TestWorld world;
    game::GameEvents::ClearAll();
    game::Saves::Reload();
    engine::Input::Reset();
    auto* road = world->CreateEntity("Road");
    road->SetLayer(engine::Layers::NameToLayer("Road"));
    road->GetTransform().SetPosition({0, -0.5f, 5000});
    road->AddComponent<engine::BoxCollider>()->SetSize({8, 1, 10000});
    auto* machine = world->CreateEntity("PlayerSystem");
    auto* system = machine->AddComponent<game::PlayerSystem>();
    system->SetPlayerSettings(engine::Assets::Load<game::PlayerSettings>("settings/player_settings.json"));
    auto* touch = machine->AddComponent<game::TouchInput>();
    system->SetTouchInput(touch);
    auto tpl = engine::Assets::LoadTemplate("player/heroine.json");
    auto* player = game::PlayerHandler::CreatePlayer(*tpl, {10, -2}, system, nullptr);
    system->Setup(player);
    touch->SetPlayerTransform(&player->GetTransform());
    world.Frames(3);
    game::GameEvents::OnGameStart.Raise();
    engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 480}});
    world.Frames(3);
    if (system->GetCurrentState()->Name() != "PhysicsMovement") {
        state.SkipWithError("the heroine is not running");
        return;
    }
    // The state's step as the physics step runs it (inside a fixed step, so the clocks read the step).
    engine::World::Clock& clock = world->GetClock();
    clock.inFixedStep = true;
    clock.deltaTime = clock.fixedDeltaTime;
    const engine::Vec3 start = player->GetTransform().Position();
    auto* body = player->GetRigitbody();
    long long steps = 0;
    for (auto _ : state) {
        system->LogicUpdate();
        if (++steps % 4096 == 0) {  // back to the start before she runs off the road
            state.PauseTiming();
            body->SetPosition(start);
            state.ResumeTiming();
        }
    }
    clock.inFixedStep = false;
    if (system->GetCurrentState()->Name() != "PhysicsMovement") state.SkipWithError("she stopped running");
    engine::Input::Reset();
}
BENCHMARK(BM_HeroineRunningStep);

// A whole frame of the small running scene (physics included), for scale.
void BM_HeroineRunningFrame(benchmark::State& state) {
    test::TestWorld world;
    game::GameEvents::ClearAll();
    game::Saves::Reload();
    engine::Input::Reset();
    auto* road = world->CreateEntity("Road");
    road->SetLayer(engine::Layers::NameToLayer("Road"));
    road->GetTransform().SetPosition({0, -0.5f, 50000});
    road->AddComponent<engine::BoxCollider>()->SetSize({8, 1, 100000});
    auto* machine = world->CreateEntity("PlayerSystem");
    auto* system = machine->AddComponent<game::PlayerSystem>();
    system->SetPlayerSettings(engine::Assets::Load<game::PlayerSettings>("settings/player_settings.json"));
    auto* touch = machine->AddComponent<game::TouchInput>();
    system->SetTouchInput(touch);
    auto* player = game::PlayerHandler::CreatePlayer(*engine::Assets::LoadTemplate("player/heroine.json"), {10, -2},
                                                     system, nullptr);
    system->Setup(player);
    touch->SetPlayerTransform(&player->GetTransform());
    world.Frames(3);
    game::GameEvents::OnGameStart.Raise();
    engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 480}});
    world.Frames(3);
    for (auto _ : state) world.Frames(1);
    engine::Input::Reset();
}
BENCHMARK(BM_HeroineRunningFrame);

}  // namespace
