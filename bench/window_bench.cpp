// The game in a window (needs a display: scripts/bench.sh runs this under xvfb-run), beside the
// floors the window cannot beat, measured in the same run: a bare SDL2 + OpenGL window's cold start
// and resident memory. Rows: cold start to the first frame that shows the start panel, resident
// memory there and while running, the Loading panel's frames, logic and physics per frame paced to
// 60 Hz over a whole level, a restart to the start panel drawn again, and what drawing the skinned
// heroine costs the CPU per frame.
//
// Cold starts run this program again as a child (`--child bare|game DIR`); the child reports on its
// standard output and the parent times the report from the moment it forked. Mesa keeps compiled
// shaders (llvmpipe's machine code too) in a disk cache between runs: a cold start gets an empty
// cache folder of its own, a warm start one that an earlier start filled, as a player's second
// launch finds it.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/content/boot.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/render/body_mesh.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/enums.h"
#include "game/core/game_events.h"
#include "support/game_session.h"
#include "support/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr float kLevelSeconds = 25;  // the first generated level, start to end

bool HaveDisplay(benchmark::State& state) {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

void Report(const char* key, double value) {
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

// ---- children ----------------------------------------------------------------------------------

int BareWindowChild() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) return 1;
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return 1;
    auto frame = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.5f, 0.7f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(w);
    };
    frame();
    glFinish();
    Report("ready", bench::ResidentMegabytes());
    for (int i = 0; i < 60; ++i) frame();
    Report("rss", bench::ResidentMegabytes());
    SDL_GL_DeleteContext(c);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

int GameWindowChild(const std::string& dir) {
    auto t0 = Clock::now();
    engine::Log::OpenFile(dir + "/game.log");
    bench::GameSession session({.headless = false, .dataDir = dir});
    if (!session.HasWindow()) return 1;
    double built = Since(t0);
    const int start = int(game::PanelId::StartPanel);
    session.World().SetProfiling(true);
    double render = 0;
    int frames = session.FramesUntil(
        [&] {
            render += session.World().LastFrameProfile().render;
            return session.DrawnPanel() == start;
        },
        1200);
    if (frames < 0) return 1;
    double shown = Since(t0);
    Report("ready", bench::ResidentMegabytes());
    // Where the start goes: the window, the renderer and the content up to the start-up scene
    // loaded, then the frames until the start panel is presented.
    Report("session_ms", built * 1e3);
    Report("frames_ms", (shown - built) * 1e3);
    Report("frames_render_ms", render * 1e3);  // of which drawing and presenting
    Report("frames", frames);
    Report("loading_frames", session.FramesShowing(int(game::PanelId::Loading)));
    if (!session.StartRunning()) return 1;
    for (int i = 0; i < 180; ++i) session.Frame();
    Report("rss", bench::ResidentMegabytes());
    return 0;
}

// Runs this program as `--child <args>` with `shaderCache` as Mesa's shader cache folder; the seconds
// from the fork to its "ready" line, and every value it reported. False when it failed.
bool RunChild(const std::vector<std::string>& args, const std::string& shaderCache, double& readySeconds,
              std::map<std::string, double>& values) {
    int out[2];
    if (pipe(out) != 0) return false;
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);  // the game's log lines
        close(out[0]);
        close(out[1]);
        setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
        std::vector<std::string> all{"/proc/self/exe", "--child"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(out[1]);
    FILE* in = fdopen(out[0], "r");
    char line[256];
    readySeconds = -1;
    while (in && std::fgets(line, sizeof line, in)) {
        char key[64];
        double v = 0;
        if (std::sscanf(line, "%63s %lf", key, &v) != 2) continue;
        if (readySeconds < 0 && std::strcmp(key, "ready") == 0) readySeconds = Since(t0);
        values[key] = v;
    }
    if (in) std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && readySeconds >= 0;
}

// A data folder after a first launch (consent given), as a player's second start finds it.
std::string SecondLaunchFolder() {
    std::string dir = test::MakeTempDir("snack-bench-window");
    test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})");
    return dir;
}

// ---- benchmarks --------------------------------------------------------------------------------

void BM_ColdStartBareWindow(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    for (auto _ : state) {
        double ready = 0;
        std::map<std::string, double> v;
        if (!RunChild({"bare"}, test::MakeTempDir("snack-bench-shaders"), ready, v)) {
            state.SkipWithError("the bare window did not open");
            return;
        }
        state.SetIterationTime(ready);
        state.counters["rss_first_frame_mb"] = v["ready"];
        state.counters["rss_mb"] = v["rss"];
    }
}
BENCHMARK(BM_ColdStartBareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// From the fork to the first presented frame with the start panel, on a second launch; argument 1:
// with an empty shader cache (a first start after installing or after a driver update), 0: with
// the cache an earlier start left.
void BM_ColdStartToStartPanel(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    const bool coldCache = state.range(0) == 1;
    std::string warmCache = test::MakeTempDir("snack-bench-shaders");
    if (!coldCache) {
        double ready = 0;
        std::map<std::string, double> v;
        if (!RunChild({"game", SecondLaunchFolder()}, warmCache, ready, v)) {
            state.SkipWithError("the game did not reach the start panel");
            return;
        }
    }
    for (auto _ : state) {
        std::string dir = SecondLaunchFolder();
        double ready = 0;
        std::map<std::string, double> v;
        if (!RunChild({"game", dir}, coldCache ? test::MakeTempDir("snack-bench-shaders") : warmCache, ready, v)) {
            state.SkipWithError("the game did not reach the start panel");
            return;
        }
        state.SetIterationTime(ready);
        state.counters["rss_start_panel_mb"] = v["ready"];
        state.counters["rss_running_mb"] = v["rss"];
        state.counters["loading_frames"] = v["loading_frames"];
        // Before the game's own code runs (fork, exec, loading the libraries), building the
        // session, the first frames.
        state.counters["exec_ms"] = ready * 1e3 - v["session_ms"] - v["frames_ms"];
        state.counters["session_ms"] = v["session_ms"];
        state.counters["frames_ms"] = v["frames_ms"];
        state.counters["frames_render_ms"] = v["frames_render_ms"];
        state.counters["frames"] = v["frames"];
    }
}
BENCHMARK(BM_ColdStartToStartPanel)->ArgName("empty_shader_cache")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole first level in a window at 60 Hz, the finger held: logic and physics of every frame
// (caches go cold while the frame waits), then a restart to the start panel drawn again.
void BM_WindowLevelPaced(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    std::vector<double> logic, render, fixed, update, end;
    for (auto _ : state) {
        bench::GameSession session({.headless = false, .consentGiven = true});
        if (!session.HasWindow() || !session.StartRunning()) {
            state.SkipWithError("no window or the run did not start");
            return;
        }
        engine::World& w = session.World();
        w.SetProfiling(true);
        for (auto* v : {&logic, &render, &fixed, &update, &end}) v->clear();
        double until = w.GetClock().time + kLevelSeconds;
        while (w.GetClock().time < until) {
            session.Frame();
            const auto& p = w.LastFrameProfile();
            logic.push_back(p.LogicAndPhysics() * 1e3);
            render.push_back(p.render * 1e3);
            fixed.push_back(p.fixedSteps * 1e3);
            update.push_back(p.update * 1e3);
            end.push_back(p.endOfFrame * 1e3);
        }
        auto t0 = Clock::now();
        // As the lose panel's button asks for it: during a frame; then the frames until the start
        // panel is drawn.
        session.FrameDoing([] { game::GameEvents::OnRestartGame.Raise(); });
        int frames = session.FramesUntil([&] { return session.DrawnPanel() == int(game::PanelId::StartPanel); }, 600);
        state.SetIterationTime(Since(t0));
        state.counters["restart_frames"] = frames;
        state.counters["logic_physics_median_ms"] = bench::Median(logic);
        state.counters["logic_physics_p95_ms"] = bench::Percentile(logic, 0.95);
        state.counters["logic_physics_max_ms"] = bench::Max(logic);
        state.counters["render_median_ms"] = bench::Median(render);
        // The logic's parts: fixed steps, input to cameras, end of frame.
        state.counters["fixed_median_ms"] = bench::Median(fixed);
        state.counters["update_median_ms"] = bench::Median(update);
        state.counters["end_median_ms"] = bench::Median(end);
    }
}
BENCHMARK(BM_WindowLevelPaced)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Drawing one frame of a camera that sees the heroine's figure: skinned (argument 1), or (0, the
// floor) the same meshes already deformed, drawn as plain meshes with the same materials and draws.
// The difference is what deforming the figure costs the CPU per frame (bones, blend shapes, their
// upload); the driver's work for the draws themselves is in both.
void BM_DrawFigure(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    // Mesa's no-op driver: the driver's CPU work stays, the rasterising goes.
    setenv("GALLIUM_NOOP", "1", 0);
    struct Unset {
        ~Unset() { unsetenv("GALLIUM_NOOP"); }
    } unset;
    test::TestWorld data;
    engine::WorldOptions o;
    o.headless = false;
    engine::World w(o);
    std::string error;
    engine::BootContent(w, &error);
    auto& rs = *w.GetSystem<engine::RenderSystem>();
    if (!rs.HasWindow()) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    engine::Entity* cam = w.CreateEntity("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 1, -3});
    cam->AddComponent<engine::Camera>();
    w.CreateEntity("Sun")->AddComponent<engine::Light>();
    engine::Entity* heroine = w.CreateEntity("Heroine");
    heroine->AddComponent<engine::BodyFigure>()->Body()->SetBlendShapeWeight(engine::GrowBlendShape, 120);
    auto skin = engine::Material::Create(engine::ShaderType::Lit, {1, 0.8f, 0.7f, 1});
    for (auto* r : heroine->GetComponentsInChildren<engine::Renderer>()) r->SetSharedMaterial(skin);
    if (state.range(0) == 0) {
        for (auto* r : heroine->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) {
            auto* plain = w.CreateEntity("Baked")->AddComponent<engine::MeshRenderer>();
            plain->SetMesh(std::make_shared<engine::Mesh>(r->BakeMesh()));
            plain->SetSharedMaterials(r->SharedMaterials());
            r->SetEnabled(false);
        }
    }
    w.StepFrames(2);  // uploads and shader warm-up
    for (auto _ : state) {
        ++w.GetClock().frameCount;  // a new frame: the figure is posed again
        rs.DrawFrame();
        state.PauseTiming();
        rs.Backend()->Finish();
        state.ResumeTiming();
    }
    state.counters["drawCalls"] = rs.Backend()->FrameStats().drawCalls;
}
BENCHMARK(BM_DrawFigure)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "bare") == 0) return BareWindowChild();
        if (std::strcmp(argv[2], "game") == 0 && argc >= 4) return GameWindowChild(argv[3]);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
