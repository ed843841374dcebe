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
#include "game/core/saves/saves.h"
#include "game/player/player_handler.h"
#include "game/player/player_skin.h"
#include "game/player/touch_input.h"
#include "game/states/player_system.h"
#include "support/test_world.h"

namespace {

// The heroine on a long flat road, her state machine and steering set up, the finger down: she runs.
struct RunningScene {
    test::TestWorld world;
    game::PlayerSystem* system = nullptr;
    game::PlayerHandler* player = nullptr;

    explicit RunningScene(float roadLength) {
        game::GameEvents::ClearAll();
        game::Saves::Reload();
        engine::Input::Reset();
        auto* road = world->CreateEntity("Road");
        road->SetLayer(engine::Layers::NameToLayer("Road"));
        road->GetTransform().SetPosition({0, -0.5f, roadLength / 2});
        road->AddComponent<engine::BoxCollider>()->SetSize({8, 1, roadLength});
        auto* machine = world->CreateEntity("PlayerSystem");
        system = machine->AddComponent<game::PlayerSystem>();
        system->SetPlayerSettings(engine::Assets::Load<game::PlayerSettings>("settings/player_settings.json"));
        auto* touch = machine->AddComponent<game::TouchInput>();
        system->SetTouchInput(touch);
        player = game::PlayerHandler::CreatePlayer(*engine::Assets::LoadTemplate("player/heroine.json"), {10, -2},
                                                   system, nullptr);
        system->Setup(player);
        touch->SetPlayerTransform(&player->GetTransform());
        world.Frames(3);
        game::GameEvents::OnGameStart.Raise();
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 480}});
        world.Frames(3);
    }
    ~RunningScene() { engine::Input::Reset(); }
    bool Running() const { return system->GetCurrentState()->Name() == "PhysicsMovement"; }
};

void BM_HeroineRunningStep(benchmark::State& state) {
    RunningScene scene(10000);
    if (!scene.Running()) {
        state.SkipWithError("the heroine is not running");
        return;
    }
    // The state's step as the physics step runs it (inside a fixed step, so the clocks read the step).
    engine::World::Clock& clock = scene.world->GetClock();
    clock.inFixedStep = true;
    clock.deltaTime = clock.fixedDeltaTime;
    const engine::Vec3 start = scene.player->GetTransform().Position();
    auto* body = scene.player->GetRigitbody();
    long long steps = 0;
    for (auto _ : state) {
        scene.system->LogicUpdate();
        if (++steps % 4096 == 0) {  // back to the start before she runs off the road
            state.PauseTiming();
            body->SetPosition(start);
            state.ResumeTiming();
        }
    }
    clock.inFixedStep = false;
    if (!scene.Running()) state.SkipWithError("she stopped running");
}
BENCHMARK(BM_HeroineRunningStep);

// Dressing her in the next skin, round every authored skin: the record's top, bottom, accent,
// materials, hair and shoes (what the store selection does, without the preferences file it also
// writes).
void BM_DressHeroineInSkin(benchmark::State& state) {
    RunningScene scene(1000);
    auto* skin = scene.player->GetComponent<game::PlayerSkin>();
    if (!skin || skin->PlayerConfigs().empty()) {
        state.SkipWithError("no skin component");
        return;
    }
    const int skins = static_cast<int>(skin->PlayerConfigs().size());
    int k = 0;
    for (auto _ : state) skin->Apply(++k % skins);
    if (skin->SelectedIndex() != k % skins) state.SkipWithError("the skin was not applied");
    state.counters["skins"] = skins;
}
BENCHMARK(BM_DressHeroineInSkin)->Unit(benchmark::kMicrosecond);

// A whole frame of the small running scene (physics included), for scale.
void BM_HeroineRunningFrame(benchmark::State& state) {
    RunningScene scene(100000);
    for (auto _ : state) scene.world.Frames(1);
}
BENCHMARK(BM_HeroineRunningFrame);

}  // namespace
