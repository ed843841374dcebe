// Interface frame cost: layout and batching of a panel with 200 elements.
#include <benchmark/benchmark.h>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// 1 panel, 24 rows of (background, icon, label, filled bar, button with label, badge, price) plus a grid
// of cells: 200 elements with a Graphic, about a fifth of them texts.
struct Panel {
    // The raw pointers below refer to objects created inside this world, so they are usable only
    // while the Panel lives.
    test::TestWorld world;
    Canvas* canvas = nullptr;
    RectTransform* root = nullptr;
    // Goes up by one in Img and in Txt but not in Add, so bare entities such as the canvas and the
    // grid are left out. Both fill loops in the constructor stop on it.
    int elements = 0;

    // Returns the new RectTransform so that the call can be nested inside Img or Txt, which put
    // their graphic on the same entity.
    RectTransform* Add(const std::string& name, Entity* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
        Entity* e = world->CreateEntity(name, parent);
        auto* rt = e->AddComponent<RectTransform>();
        rt->SetAnchorMin(anchorMin);
        rt->SetAnchorMax(anchorMax);
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta(size);
        return rt;
    }
    Image* Img(RectTransform* rt, const char* sprite) {
        auto* i = rt->GetEntity().AddComponent<Image>();
        if (sprite) i->SetSprite(sprite);
        ++elements;
        return i;
    }
    Text* Txt(RectTransform* rt, const std::string& s) {
        auto* t = rt->GetEntity().AddComponent<Text>();
        t->text = s;
        t->fontSize = 44;
        ++elements;
        return t;
    }

    Panel() {
        Entity* c = world->CreateEntity("Canvas");
        canvas = c->AddComponent<Canvas>();
        root = Add("Panel", c, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        Img(root, "panel");
        root->GetEntity().AddComponent<CanvasGroup>()->alpha = 0.9f;
        // The panel image is already counted and a row adds six elements, so the count runs 1, 7,
        // 13 up to 169, which still passes the test. The 29th row ends the loop at 175 and leaves
        // 25 for the grid.
        for (int r = 0; elements < 170; ++r) {
            // Rows are 85 units apart and 80 high, which leaves 5 between them: row 0 sits at -60,
            // row 1 at -145.
            Entity* row = &Add("Row" + std::to_string(r), &root->GetEntity(), {0, 1}, {1, 1},
                               {0, -60.0f - r * 85.0f}, {-40, 80})->GetEntity();
            Img(row->GetComponent<RectTransform>(), "rounded_rect");
            Img(Add("Icon", row, {0, 0.5f}, {0, 0.5f}, {50, 0}, {70, 70}), "coin")->preserveAspect = true;
            // Odd rows get a Chinese label, so the text work covers glyphs outside ASCII as well.
            Txt(Add("Label", row, {0, 0}, {0.5f, 1}, {120, 0}, {-120, 0}), r % 2 ? "关卡 " + std::to_string(r) : "Level " + std::to_string(r));
            auto* bar = Img(Add("Bar", row, {0.5f, 0.5f}, {0.5f, 0.5f}, {60, 0}, {260, 30}), "progress_fill");
            bar->type = ImageType::Filled;
            // Steps from 0 to 0.9 over ten rows and starts again: rows 0, 10 and 20 have an empty
            // bar, row 13 has 0.3.
            bar->fillAmount = 0.1f * (r % 10);
            RectTransform* btn = Add("Button", row, {1, 0.5f}, {1, 0.5f}, {-120, 0}, {200, 70});
            Img(btn, "button");
            btn->GetEntity().AddComponent<Button>();
            Txt(Add("Price", &btn->GetEntity(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "<sprite name=\"coin\"> 250");
        }
        RectTransform* grid = Add("Grid", &root->GetEntity(), {0, 0}, {1, 0}, {0, 150}, {0, 300});
        // The cells are created with zero anchors, position and size, which leaves their placement
        // to this group.
        auto* g = grid->GetEntity().AddComponent<GridLayoutGroup>();
        g->cellSize = {120, 120};
        g->spacing = {10, 10};
        while (elements < 200) Img(Add("Cell", &grid->GetEntity(), {}, {}, {}, {}), "star");
        world.Frames(2);  // rasterise sprites and glyphs once
    }
};

// Steady frame: nothing moved, the layout is checked and every quad is re-emitted.
void BM_PanelLayoutAndBatching(benchmark::State& state) {
    // Built before the timed loop, so creating the entities and the warm-up frames is not
    // measured.
    Panel p;
    auto* ui = p.world->GetSystem<UiSystem>();
    for (auto _ : state) {
        ui->Refresh(true);
        benchmark::DoNotOptimize(p.canvas->DrawList().vertices.data());
    }
    state.counters["elements"] = p.elements;
    state.counters["vertices"] = double(p.canvas->DrawList().vertices.size());
    state.counters["commands"] = double(p.canvas->DrawList().commands.size());
}
BENCHMARK(BM_PanelLayoutAndBatching)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Every element laid out again: the panel's size changes each frame (an opening animation).
void BM_PanelRelayoutAndBatching(benchmark::State& state) {
    Panel p;
    auto* ui = p.world->GetSystem<UiSystem>();
    float d = 0;
    for (auto _ : state) {
        // Gives 2, 0, 2, 0 and so on. The panel is built with 0, so the size differs from the
        // previous one from the first iteration on.
        d = d > 0 ? 0 : 2;
        p.root->SetSizeDelta({d, d});
        ui->Refresh(true);
        benchmark::DoNotOptimize(p.canvas->DrawList().vertices.data());
    }
}
BENCHMARK(BM_PanelRelayoutAndBatching)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A whole headless frame with the interface's input and render phases (pointer hovering).
void BM_PanelFrame(benchmark::State& state) {
    Panel p;
    p.world->CreateEntity("EventSystem")->AddComponent<EventSystem>();
    for (auto _ : state) {
        // Queued before the frame is stepped, so that this frame's input phase has a pointer event
        // to handle.
        Input::QueuePointer({0, PointerEventType::Move, {270, 480}});
        p.world.Frames(1);
    }
}
BENCHMARK(BM_PanelFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
