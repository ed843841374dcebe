// Obstacle costs: the physics step of the heroine running inside three overlapping obstacle triggers
// (a lane wall, a floor-glass zone with its cracking pane, an inert iron wall), and whole headless
// frames (logic and physics) of a level laid from the wall and glass segments, which a heavy
// heroine runs through, breaking what she meets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/input/input.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/level/chosen_track.h"
#include "game/level/segment_level.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/states/player_system.h"
#include "support/game_test_world.h"

namespace {

// The heroine with her state machine and steering, the finger down once the run has started.
struct Heroine {
    game::PlayerSystem* system = nullptr;
    game::PlayerHandler* player = nullptr;

    Heroine(test::GameTestWorld& world, const engine::Transform* spawn, float health) {
        auto* machine = world->CreateEntity("PlayerSystem");
        system = machine->AddComponent<game::PlayerSystem>();
        system->SetPlayerSettings(engine::Assets::Load<game::PlayerSettings>("settings/player_settings.json"));
        auto* touch = machine->AddComponent<game::TouchInput>();
        system->SetTouchInput(touch);
        player = game::PlayerHandler::CreatePlayer(*engine::Assets::LoadTemplate("player/heroine.json"), {10, -2},
                                                   system, spawn);
        system->Setup(player);
        touch->SetPlayerTransform(&player->GetTransform());
        player->HealthUpate(static_cast<int>(health));
        world.Frames(3);
        game::GameEvents::OnGameStart.Raise();
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, {270, 480}});
        world.Frames(3);
    }
    std::string State() const { return system->GetCurrentState()->Name(); }
};

engine::Entity* Build(const std::string& rootJson) {
    std::string error;
    auto tpl = engine::Template::Create(
        "bench/inline.json", engine::Json::parse(R"({"type": "Template", "root": )" + rootJson + "}"), &error);
    return tpl ? engine::Instantiate(*tpl) : nullptr;
}

void BM_HeroineStepInsideThreeTriggers(benchmark::State& state) {
    test::GameTestWorld world;
    auto* road = world->CreateEntity("Road");
    road->SetLayer(engine::Layers::NameToLayer("Road"));
    road->GetTransform().SetPosition({0, -0.5f, 500});
    road->AddComponent<engine::BoxCollider>()->SetSize({8, 1, 1000});
    // Three zones over the same long stretch: she stays inside all of them.
    Build(R"({"name": "Lane", "layer": "Obstacle", "transform": {"position": [0, 1, 500]}, "components": [
        {"type": "BoxCollider", "size": [6, 2, 1000], "isTrigger": true},
        {"type": "VerticalWallObstacle", "_clampPlayer": [5, 5], "_clampCenterPlayer": [-1.8, 1.8]}]})");
    Build(R"({"name": "FloorGlass", "layer": "Obstacle", "transform": {"position": [0, 1, 500]}, "components": [
        {"type": "BoxCollider", "size": [6, 2, 1000], "isTrigger": true},
        {"type": "FloorGlassObstacle", "_glass": {"ref": "Pane#Glass"}, "_maxWeight": 30}],
      "children": [{"name": "Pane", "components": [{"type": "Glass", "_weightRange": [2, 4, 6, 8, 20, 30]}],
        "children": [{"name": "piece"}, {"name": "piece"}, {"name": "piece"}, {"name": "piece"}]}]})");
    Build(R"({"name": "Iron", "layer": "Obstacle", "transform": {"position": [0, 1, 500]}, "components": [
        {"type": "BoxCollider", "size": [6, 2, 1000], "isTrigger": true},
        {"type": "WallIronObstacle", "_isDeactive": true, "_countBreak": 0}]})");
    Heroine heroine(world, nullptr, 5);
    world.Frames(10);
    if (heroine.State() != "PhysicsMovement") {
        state.SkipWithError(("the heroine is not running: " + heroine.State()).c_str());
        return;
    }
    auto* body = heroine.player->GetRigitbody();
    const engine::Vec3 start = body->Position();
    long long steps = 0;
    for (auto _ : state) {
        world->Step(0.02f);  // one fixed step with its frame
        if (++steps % 2048 == 0) {  // back before she runs out of the zones
            state.PauseTiming();
            body->SetPosition(start);
            world.Frames(2);
            state.ResumeTiming();
        }
    }
    if (heroine.State() != "PhysicsMovement") state.SkipWithError("she stopped running");
}
BENCHMARK(BM_HeroineStepInsideThreeTriggers);

constexpr float kFloorStep = 7.9408f;

// A level of chosen segments, twice over, and a heroine of the given health running it end to end.
struct ObstacleLevel {
    std::unique_ptr<test::GameTestWorld> world;
    std::unique_ptr<Heroine> heroine;
    float end = 0;

    ObstacleLevel(const std::vector<std::string>& segments, float health) {
        world = std::make_unique<test::GameTestWorld>();
        world->PlaceGameAssets();
        std::vector<std::string> names;
        for (int i = 0; i < 2; ++i) names.insert(names.end(), segments.begin(), segments.end());
        std::string error;
        game::ChosenTrack::Set(names, &error);
        engine::Entity* level = engine::Instantiate("levels/generated_sequence.json");
        game::ChosenTrack::Clear();
        engine::Entity* spawn = (*world)->FindWithTag("Respawn");
        heroine = std::make_unique<Heroine>(*world, spawn ? &spawn->GetTransform() : nullptr, health);
        // Where the last chosen segment ends: a segment spans one floor step before its pivot and
        // the rest of its length after it.
        for (auto* s : (*world)->FindObjectsOfType<game::SegmentLevel>())
            if (s->Kind() != game::SegmentType::FinishConnect)
                end = std::max(end, s->GetTransform().Position().z + (s->Length() - 1) * kFloorStep);
        (void)level;
    }
    bool Done() const {
        return heroine->player->IsDead() || heroine->player->GetTransform().Position().z > end ||
               heroine->State() == "IdleState" || heroine->State() == "DeadState";
    }
};

void RunLevels(benchmark::State& state, const std::vector<std::string>& segments, float health) {
    auto level = std::make_unique<ObstacleLevel>(segments, health);
    long long frames = 0, runs = 0, through = 0;
    for (auto _ : state) {
        level->world->Frames(1);
        ++frames;
        if (level->Done()) {
            state.PauseTiming();
            ++runs;
            through += level->heroine->player->GetTransform().Position().z > level->end;
            level.reset();
            level = std::make_unique<ObstacleLevel>(segments, health);
            state.ResumeTiming();
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["through"] = static_cast<double>(through);  // runs that reached the end
}

// Every wall and glass segment, which a heavy heroine runs through, breaking what she meets.
void BM_ObstacleLevelFrame(benchmark::State& state) {
    RunLevels(state, {"eats_a", "glass_a", "iron_wall", "brick_wall", "glass_b", "eats_a", "vertical_wall", "floor_glass",
                      "treadmill", "conveyor"},
              10);
}
BENCHMARK(BM_ObstacleLevelFrame)->Unit(benchmark::kMicrosecond);

// The jumping, turning and blowing obstacles (trampolines, rolling logs, a slide, fans, a spinner,
// sliding cheese, gates, a pit), which a light heroine jumps, slides and is knocked back through.
void BM_MovingObstacleLevelFrame(benchmark::State& state) {
    RunLevels(state, {"trampoline", "fan", "fan_down", "beam_rotate", "slide", "gate", "spinner", "cheese", "pit"}, 0);
}
BENCHMARK(BM_MovingObstacleLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
