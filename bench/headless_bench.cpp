// Headless speed of the whole game, the way tests, the bot and CI drive it: one frame while the
// heroine runs a generated level (logic, physics and frame bookkeeping), whole levels with and
// without start-up, a run through 20 coins recorded frame by frame, what a persisted change costs
// the main thread, the Loading panel at first launch and a restart, each beside its floor where
// one exists (a Bullet world of one body).
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/platform/preferences.h"
#include "game/core/enums.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/player/player_handler.h"
#include "support/game_session.h"
#include "support/test_world.h"

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr float kLevelSeconds = 30;  // the first generated level takes her about 25 s to run

// The floor: one step of a Bullet world holding one moving body.
void BM_BulletWorldOfOneBody(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    btSphereShape shape(0.5f);
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &shape, btVector3(0.1f, 0.1f, 0.1f)));
    body.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&body);
    for (auto _ : state) world.stepSimulation(0.02f, 0, 0.02f);
    world.removeRigidBody(&body);
}
BENCHMARK(BM_BulletWorldOfOneBody)->Unit(benchmark::kMicrosecond);

// A session running the first generated level with per-frame profiling on; Begin starts a fresh one
// (the old one goes first) and Through tells when its level is over.
struct ProfiledRun {
    std::unique_ptr<bench::GameSession> session;
    double ends = 0;

    bool Begin() {
        session.reset();
        session = std::make_unique<bench::GameSession>(bench::SessionOptions{.consentGiven = true});
        if (!session->StartRunning()) return false;
        ends = session->World().GetClock().time + kLevelSeconds;
        session->World().SetProfiling(true);
        return true;
    }
    bool Through() const { return session->World().GetClock().time >= ends; }
};

// One headless frame while she runs the first generated level; a new run begins (untimed) when the
// level is through.
void BM_HeadlessFrame(benchmark::State& state) {
    ProfiledRun run;
    std::vector<double> frames, fixed, update, render, end;
    if (!run.Begin()) {
        state.SkipWithError("the run did not start");
        return;
    }
    for (auto _ : state) {
        if (run.Through()) {
            state.PauseTiming();
            run.Begin();
            state.ResumeTiming();
        }
        run.session->Frame();
        const auto& p = run.session->World().LastFrameProfile();
        frames.push_back(p.Total() * 1e6);
        fixed.push_back(p.fixedSteps * 1e6);
        update.push_back(p.update * 1e6);
        render.push_back(p.render * 1e6);
        end.push_back(p.endOfFrame * 1e6);
    }
    state.counters["frame_median_us"] = bench::Median(frames);
    state.counters["frame_p95_us"] = bench::Percentile(frames, 0.95);
    // Where a median frame goes: fixed steps (logic and physics), update, render phase, end of frame.
    state.counters["fixed_us"] = bench::Median(fixed);
    state.counters["update_us"] = bench::Median(update);
    state.counters["render_us"] = bench::Median(render);
    state.counters["end_us"] = bench::Median(end);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frames with the caches emptied in between, as a window's drawing leaves them: what the
// logic and physics cost a paced frame, without the window's noise.
void BM_HeadlessFrameColdCaches(benchmark::State& state) {
    ProfiledRun run;
    std::vector<double> frames;
    std::vector<std::uint64_t> sweep(64u << 20 >> 3);  // larger than the last-level cache
    if (!run.Begin()) {
        state.SkipWithError("the run did not start");
        return;
    }
    std::uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (run.Through()) run.Begin();
        for (auto& v : sweep) v += ++n;
        state.ResumeTiming();
        run.session->Frame();
        frames.push_back(run.session->World().LastFrameProfile().LogicAndPhysics() * 1e6);
    }
    benchmark::DoNotOptimize(sweep.data());
    state.counters["frame_median_us"] = bench::Median(frames);
    state.counters["frame_p95_us"] = bench::Percentile(frames, 0.95);
}
BENCHMARK(BM_HeadlessFrameColdCaches)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A whole level in this process: start-up (world, content, scenes, up to the start panel drawn),
// then 30 s of running, frame by frame. Argument 1 keeps the data folder in memory (/dev/shm), so
// the figure leaves out what the disk takes to make each save durable.
void BM_WholeLevelInProcess(benchmark::State& state) {
    std::vector<double> frames;
    double startup = 0, running = 0;
    const bool inMemory = state.range(0) == 1;
    if (inMemory && !std::filesystem::is_directory("/dev/shm")) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    for (auto _ : state) {
        std::string dir;
        if (inMemory) {
            dir = "/dev/shm/snack-bench-" + std::to_string(getpid());
            std::filesystem::remove_all(dir);
            test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})");
        }
        auto t0 = Clock::now();
        bench::GameSession session({.dataDir = dir, .consentGiven = true});
        bool started = session.StartRunning();
        startup = Since(t0);
        if (!started) {
            state.SkipWithError("the run did not start");
            return;
        }
        session.World().SetProfiling(true);
        double end = session.World().GetClock().time + kLevelSeconds;
        frames.clear();
        auto t1 = Clock::now();
        while (session.World().GetClock().time < end) {
            session.Frame();
            frames.push_back(session.World().LastFrameProfile().Total() * 1e6);
        }
        running = Since(t1);
        state.SetIterationTime(startup + running);
        if (inMemory) std::filesystem::remove_all(dir);
    }
    // Content caches are warm after the first repetition: the cold start-up is BM_WholeLevelProcess's.
    state.counters["startup_warm_ms"] = startup * 1e3;
    state.counters["frame_median_us"] = bench::Median(frames);
    state.counters["frame_p95_us"] = bench::Percentile(frames, 0.95);
    state.counters["frame_max_us"] = bench::Max(frames);
    state.counters["x_realtime_frames"] = kLevelSeconds / running;
}
BENCHMARK(BM_WholeLevelInProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Where a cold headless start-up goes, in a fresh process of this program (`--child startup DIR
// T0`, T0 the parent's clock at the fork): to main (loading libraries), the world and content,
// the start-up scenes, the first frame (the interface's first refresh), the start panel drawn, and
// the world's teardown after it.
int StartupChild(const std::string& dir, long long forkedNs) {
    auto ms = [&] {
        auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        return double(now - forkedNs) / 1e6;
    };
    double atMain = ms();
    auto session = std::make_unique<bench::GameSession>(bench::SessionOptions{.dataDir = dir});
    double booted = ms();
    session->Frame();
    double firstFrame = ms();
    if (session->FramesUntil([&] { return session->DrawnPanel() == int(game::PanelId::StartPanel); }, 600) < 0) return 1;
    double startPanel = ms();
    session.reset();
    double gone = ms();
    std::printf("main %.3f\nscenes %.3f\nfirst_frame %.3f\nstart_panel %.3f\nteardown %.3f\n", atMain, booted - atMain,
                firstFrame - booted, startPanel - firstFrame, gone - startPanel);
    std::fflush(stdout);
    return 0;
}

void BM_StartupPhases(benchmark::State& state) {
    std::map<std::string, double> sums;
    int runs = 0;
    for (auto _ : state) {
        std::string dir = test::MakeTempDir("snack-bench-startup");
        test::WriteFile(dir, "prefs.json", R"({"PrivacyPolicy": 1})");
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            std::string t0 = std::to_string(now);
            execl("/proc/self/exe", "bench_headless", "--child", "startup", dir.c_str(), t0.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        FILE* in = fdopen(out[0], "r");
        char key[64];
        double v = 0;
        while (in && std::fscanf(in, "%63s %lf", key, &v) == 2) sums[key] += v;
        if (in) std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        auto end = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the start-up child failed");
            return;
        }
        sums["process"] += double(end - now) / 1e6;  // to its exit, static destructors included
        ++runs;
    }
    for (auto& [k, v] : sums) state.counters[k + "_ms"] = v / runs;
}
BENCHMARK(BM_StartupPhases)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The executable itself, start to exit: snack-sprint --headless playing the level for 30 s.
void BM_WholeLevelProcess(benchmark::State& state) {
    std::string dir = test::MakeTempDir("snack-bench-level");
    test::WriteFile(dir, "input.json", R"([{"t": 0.3, "type": "down", "x": 270, "y": 480},
                                           {"t": 0.35, "type": "up", "x": 270, "y": 480},
                                           {"t": 0.5, "type": "down", "x": 270, "y": 480}])");
    const std::string seconds = std::to_string(kLevelSeconds + 0.5f);
    for (auto _ : state) {
        std::filesystem::remove_all(dir + "/data");
        test::WriteFile(dir, "data/prefs.json", R"({"PrivacyPolicy": 1})");
        std::string cmd = std::string(SNACK_BINARY_DIR) + "/app/snack-sprint --headless --seed 1 --seconds " + seconds +
                          " --data-dir " + dir + "/data --input " + dir + "/input.json --state-out " + dir +
                          "/state.json >/dev/null 2>&1";
        auto t0 = Clock::now();
        int status = std::system(cmd.c_str());
        double wall = Since(t0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("snack-sprint failed");
            return;
        }
        state.SetIterationTime(wall);
        state.counters["x_realtime_with_startup"] = (kLevelSeconds + 0.5) / wall;
    }
}
BENCHMARK(BM_WholeLevelProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Twenty coins laid in her path on the level: every frame's logic and physics until she has them.
void BM_TwentyCoinRun(benchmark::State& state) {
    std::vector<double> frames;
    int taken = 0;
    for (auto _ : state) {
        bench::GameSession session({.consentGiven = true});
        if (!session.StartRunning()) {
            state.SkipWithError("the run did not start");
            return;
        }
        session.World().StepFrames(30);
        auto* player = session.World().FindObjectOfType<game::PlayerHandler>();
        auto coin = engine::Assets::LoadTemplate("edibles/coin.json");
        if (!player || !coin) {
            state.SkipWithError("no heroine or no coin");
            return;
        }
        engine::Vec3 at = player->GetTransform().Position();
        for (int i = 0; i < 20; ++i)
            engine::Instantiate(*coin)->GetTransform().SetPosition(at + engine::Vec3{0, 0.8f, 3.0f + 1.2f * float(i)});
        int before = game::Saves::SoftCurrency().Value();
        session.World().SetProfiling(true);
        frames.clear();
        for (int f = 0; f < 300 && game::Saves::SoftCurrency().Value() - before < 20; ++f) {
            session.Frame();
            frames.push_back(session.World().LastFrameProfile().LogicAndPhysics() * 1e6);
        }
        taken = game::Saves::SoftCurrency().Value() - before;
    }
    int over = 0;
    for (double f : frames) over += f > 2000;
    state.counters["coins"] = taken;
    state.counters["frame_median_us"] = bench::Median(frames);
    state.counters["frame_max_us"] = bench::Max(frames);
    state.counters["frames_over_2ms"] = over;
}
BENCHMARK(BM_TwentyCoinRun)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// What one coin costs the main thread in persistence (the balance saved).
void BM_CoinPersisted(benchmark::State& state) {
    test::TestWorld world;
    game::Saves::Reload();
    for (auto _ : state) game::Saves::SoftCurrency().Add(1);
}
BENCHMARK(BM_CoinPersisted)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// First launch: consent, then the frames the Loading panel is drawn before the start panel; then a
// restart from the middle of a run to the start panel drawn again.
void BM_FirstLaunchAndRestart(benchmark::State& state) {
    const int start = int(game::PanelId::StartPanel), loading = int(game::PanelId::Loading);
    for (auto _ : state) {
        bench::GameSession session;
        if (!session.StartRunning()) {
            state.SkipWithError("the run did not start");
            return;
        }
        state.counters["loading_frames"] = session.FramesShowing(loading);
        session.World().StepFrames(60);
        auto t0 = Clock::now();
        // As the lose panel's button asks for it: during a frame; then the frames until the start
        // panel is drawn.
        session.FrameDoing([] { game::GameEvents::OnRestartGame.Raise(); });
        int frames = session.FramesUntil([&] { return session.DrawnPanel() == start; }, 600);
        state.SetIterationTime(Since(t0));
        state.counters["restart_frames"] = frames;
    }
}
BENCHMARK(BM_FirstLaunchAndRestart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "--child" && std::string(argv[2]) == "startup")
        return StartupChild(argv[3], std::atoll(argv[4]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
