// The skin store's screen: laying out its pages while they scroll, building them when the screen
// opens, and drawing one portrait (once per skin, the first time the store shows it).
#include <benchmark/benchmark.h>

#include "engine/content/template.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/store/store_catalog.h"
#include "game/store/store_controller.h"
#include "game/store/store_portrait.h"
#include "support/game_test_world.h"

namespace {

// The store panel as the game shows it, on the game's catalogue (12 skins on 3 pages).
struct StoreScreen {
    test::GameTestWorld world;
    engine::Canvas* canvas = nullptr;
    engine::Entity* store = nullptr;
    game::StoreController* controller = nullptr;
    engine::RectTransform* content = nullptr;

    StoreScreen() {
        engine::Entity* c = world->CreateEntity("Canvas");
        canvas = c->AddComponent<engine::Canvas>();
        store = engine::Instantiate("panels/store.json", c);
        store->SetActive(true);
        controller = store->GetComponent<game::StoreController>();
        content = store->GetTransform().Find("Pages/Content")->GetEntity().GetComponent<engine::RectTransform>();
        world.Frames(2);  // portraits drawn, sprites and glyphs rasterised once
    }
};

// One frame of the screen while a finger drags the pages: the content moves, so every page and
// cell is laid out again, and the whole screen is batched.
void BM_StorePageLayout(benchmark::State& state) {
    StoreScreen s;
    auto* ui = s.world->GetSystem<engine::UiSystem>();
    float x = 0;
    for (auto _ : state) {
        x = x < -600 ? 0 : x - 7;
        s.content->SetAnchoredPosition({x, 0});
        ui->Refresh(true);
        benchmark::DoNotOptimize(s.canvas->DrawList().vertices.data());
    }
    state.counters["cells"] = double(s.controller->StoreItems().size());
    state.counters["vertices"] = double(s.canvas->DrawList().vertices.size());
}
BENCHMARK(BM_StorePageLayout)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Opening the store: every page and cell made from the catalogue and the persisted records (the
// portraits already drawn), and torn down again.
void BM_StorePagesBuild(benchmark::State& state) {
    StoreScreen s;
    for (auto _ : state) {
        s.controller->Close();
        s.controller->Initialize();
        s.world.Frames(1);  // the old pages go at the end of the frame
    }
}
BENCHMARK(BM_StorePagesBuild)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// One skin's portrait drawn on the CPU (done once per skin and kept).
void BM_StorePortrait(benchmark::State& state) {
    test::GameTestWorld world;
    game::StoreCatalog catalogue = game::StoreCatalog::Game();
    auto config = game::StoreCatalog::ConfigOf(*catalogue.Find("7"));
    for (auto _ : state) benchmark::DoNotOptimize(game::StorePortraits::Render(*config, false)->rgba.data());
}
BENCHMARK(BM_StorePortrait)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
