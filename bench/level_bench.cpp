// Building one generated level from the authored catalogue, instantiation of every segment and the
// finish included (what happens while the level instance is created). Target: 3 ms median.
#include <benchmark/benchmark.h>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "game/core/game_assets.h"
#include "game/core/saves/saves.h"
#include "game/level/level_controller.h"
#include "support/test_world.h"

namespace {

void BuildGeneratedLevel(benchmark::State& state) {
    test::TestWorld world;
    game::Saves::Reload();
    auto* assets = world->CreateEntity("GameAssets")->AddComponent<game::GameAssets>();
    for (const char* f : {"finish/boss_ass.json", "finish/boss_palm.json", "finish/regular.json"})
        assets->Finish.push_back(engine::Assets::LoadTemplate(f));
    auto level = engine::Assets::LoadTemplate("levels/generated_auto.json");
    // Warm the caches a first play would fill (templates, segment descriptions, materials).
    for (int i = 0; i < 3; ++i) world->DestroyImmediate(engine::Instantiate(*level));
    std::size_t segments = 0;
    for (auto _ : state) {
        engine::Entity* instance = engine::Instantiate(*level);
        state.PauseTiming();
        segments += instance->GetComponent<game::LevelController>()->PlacedSegments().size();
        world->DestroyImmediate(instance);
        state.ResumeTiming();
    }
    state.counters["segments"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BuildGeneratedLevel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
