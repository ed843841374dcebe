// How evenly the heroine's figure advances when the screen refreshes at 144 Hz and physics steps at
// 50 Hz: one iteration is one frame of a straight run, one second of frames in all. Counters:
// "stepRatio" is the largest over the smallest step of the drawn figure between frames (1 is a
// perfectly even stride; the target is at most 1.5), "speedRatio" the same for each step divided
// by its frame's duration, "pacing" the largest over the smallest frame duration, "speed" her mean
// drawn speed in metres a second, "stillFrames" the frames in which the figure did not move (the
// ratios are then 0: no even stride at all).
//   Fixed/1: frames of exactly 1/144 s, figure smoothed (what a steady 144 Hz display shows).
//   Fixed/0: the same with the smoothing off, for comparison (the raw physics stride).
//   Window: a real window paced to 144 frames a second by the clock as the game's loop paces it
//           (run under xvfb-run, with GALLIUM_NOOP=1 where the software renderer cannot draw 144
//           frames a second); stepRatio cannot be better than pacing, speedRatio stays near 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "game/core/scenery/smooth_fixed_update.h"
#include "game/player/heroine_test_scene.h"

namespace {

constexpr int kFrames = 144;

// Notes where the figure is while each frame is drawn, and how long that frame was.
struct DrawProbe : engine::System {
    engine::Transform* figure = nullptr;
    std::vector<float> z, dt;
    int Order() const override { return 999; }  // after the cameras are placed, before the renderer
    void Render() override {
        if (!figure) return;
        z.push_back(figure->Position().z);
        dt.push_back(engine::Time::DeltaTime());
    }
};

float Ratio(const std::vector<float>& v) {
    if (v.empty()) return 0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *lo > 0 ? *hi / *lo : 0;
}

void Report(benchmark::State& state, const DrawProbe& probe) {
    std::vector<float> steps, speeds, durations;
    for (std::size_t i = 1; i < probe.z.size(); ++i) {
        steps.push_back(probe.z[i] - probe.z[i - 1]);
        durations.push_back(probe.dt[i]);
        speeds.push_back(steps.back() / probe.dt[i]);
    }
    float travelled = 0, time = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) travelled += steps[i], time += durations[i];
    state.counters["stepRatio"] = Ratio(steps);
    state.counters["speedRatio"] = Ratio(speeds);
    state.counters["pacing"] = Ratio(durations);
    state.counters["speed"] = time > 0 ? travelled / time : 0;
    state.counters["stillFrames"] = double(std::count_if(steps.begin(), steps.end(), [](float s) { return s <= 0; }));
}

// The heroine running straight, up to speed and past the start's camera blend, with the probe on.
DrawProbe* StartRun(test::HeroineScene& scene) {
    scene.Spawn();
    scene.StartRunning();
    scene.world.Seconds(1.5f);
    auto probe = std::make_unique<DrawProbe>();
    DrawProbe* p = probe.get();
    scene.world->AddSystem(std::move(probe));
    p->figure = scene.player->GetTransform().Find("Root/Model");
    return p;
}

void BM_SmoothFigure144Fixed(benchmark::State& state) {
    test::HeroineScene scene;
    DrawProbe* probe = StartRun(scene);
    auto* smooth = scene.player->GetComponentInChildren<game::SmoothFixedUpdate>();
    if (!smooth || !probe->figure) {
        state.SkipWithError("the heroine has no smoothed figure");
        return;
    }
    smooth->SetEnabled(state.range(0) != 0);
    for (auto _ : state) scene.world->Step(1.0f / kFrames);
    Report(state, *probe);
}
BENCHMARK(BM_SmoothFigure144Fixed)->Arg(1)->Arg(0)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

void BM_SmoothFigure144Window(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    test::HeroineScene scene(test::TestWorldOptions{.headless = false});
    auto* render = scene.world->GetSystem<engine::RenderSystem>();
    if (!render || !render->HasWindow()) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    DrawProbe* probe = StartRun(scene);
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / kFrames));
    auto last = clock::now();
    for (auto _ : state) {
        engine::Time::WaitUntil(last + frame);
        const auto now = clock::now();
        scene.world->Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    Report(state, *probe);
}
BENCHMARK(BM_SmoothFigure144Window)->Iterations(kFrames)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
