// Frame-loop and content costs of the engine foundation (with every engine system in the world).
#include <benchmark/benchmark.h>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/record.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// Update does a single float addition, so the time measured is nearly all dispatch. Reflecting
// angle lets the JSON template below set it by name.
struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += 1.0f; }
    void Reflect(Fields& f) override { f("angle", angle); }
};
// The template in BM_Instantiate200 refers to this type by the string "Spinner".
ENGINE_REGISTER_COMPONENT(Spinner);

// Update dispatch per component, 10 000 live components (reported per component).
void BM_UpdateDispatch10k(benchmark::State& state) {
    test::TestWorld w({.bootContent = false});
    for (int i = 0; i < 10000; ++i) w->CreateEntity("E")->AddComponent<Spinner>();
    // One untimed frame first, so that first-frame work of the new components stays out of the
    // measurement.
    w.Frames(1);
    for (auto _ : state) w->Step(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 10000);
    // The rate is components per second; kInvert turns it into time per component. A step of 50
    // microseconds over 10 000 components shows as 5 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

// Instantiating (and destroying) a 200-entity template.
void BM_Instantiate200(benchmark::State& state) {
    std::string dir = test::MakeTempDir("bench");
    Json children = Json::array();
    // 199 children and the root make the 200 entities.
    for (int i = 0; i < 199; ++i)
        children.push_back({{"name", "Child" + std::to_string(i)},
                            {"transform", {{"position", {i, 0, 0}}}},
                            {"components", Json::array({{{"type", "Spinner"}, {"angle", i}}})}});
    Json doc = {{"type", "Template"}, {"root", {{"name", "Root"}, {"children", children}}}};
    test::WriteFile(dir, "big.json", doc.dump());
    // The temporary folder becomes the content folder, so the file must be written before the
    // world is made and is then loaded by its bare name.
    test::TestWorld w({.assetsDir = dir, .bootContent = true});
    // Loaded once outside the loop, so reading the file is not timed.
    auto t = Assets::LoadTemplate("big.json");
    for (auto _ : state) {
        Entity* e = Instantiate(*t);
        // Only Instantiate is timed. The copy is destroyed with the clock stopped, and each pass
        // starts from a world of the same size.
        state.PauseTiming();
        w->DestroyImmediate(e);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate200)->Unit(benchmark::kMicrosecond);

// One headless frame of an empty scene.
void BM_EmptyFrame(benchmark::State& state) {
    test::TestWorld w({.bootContent = false});
    // No entity is created here, which leaves the fixed cost of a step to compare the dispatch
    // figure against.
    for (auto _ : state) w->Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
