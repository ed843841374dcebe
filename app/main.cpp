// snack-sprint: the game in a window, or headless for tests, the bot and benchmarks.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "app/options.h"
#include "engine/content/boot.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "engine/render/render_system.h"
#include "game/level/track_preview.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}
}  // namespace

int main(int argc, char** argv) {
    app::Options opt;
    std::string error;
    if (!app::ParseOptions(argc, argv, opt, &error)) {
        std::fprintf(stderr, "snack-sprint: %s\n\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (opt.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }

    std::string dataDir = engine::DataFolder::Resolve(opt.dataDir);
    if (dataDir.empty() || !engine::DataFolder::Use(dataDir, &error)) {
        std::fprintf(stderr, "snack-sprint: no data folder: %s\n", error.empty() ? "no home folder" : error.c_str());
        return 1;
    }
    engine::Log::OpenFile(engine::DataFolder::File("game.log"));
    engine::Random::Seed(opt.seed ? *opt.seed : std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    auto& prefs = engine::Preferences::Instance();
    prefs.Load(engine::DataFolder::Path());

    engine::WorldOptions wo;
    wo.headless = opt.headless || opt.printTracks.has_value();  // the preview never opens a window
    wo.screenWidth = opt.width;
    wo.screenHeight = opt.height;
    engine::World world(wo);
    if (!engine::BootContent(world, &error)) {
        engine::Log::Error(error);
        return 1;
    }
    if (opt.printTracks) {
        // A designer's preview: nothing is played and nothing is saved.
        if (!game::PrintTracks(*opt.printTracks, std::cout, &error)) {
            std::fprintf(stderr, "snack-sprint: --print-tracks: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    engine::StateDump::AddSection("prefs", [] { return engine::Preferences::Instance().ToJson(); });

    if (!opt.inputFile.empty() && !engine::Input::LoadScript(opt.inputFile, &error)) {
        std::fprintf(stderr, "snack-sprint: --input: %s\n", error.c_str());
        return 2;
    }

    int startIndex = 0;
    if (!opt.scene.empty()) {
        auto list = world.BuildList();
        list.push_back(opt.scene);
        startIndex = int(list.size()) - 1;
        world.SetBuildList(list);
    }
    if (!world.LoadScene(startIndex)) return 1;

    auto* render = world.GetSystem<engine::RenderSystem>();
    // A window that could not be opened leaves a headless run (the renderer said why).
    const bool realTime = render && render->HasWindow();
    if (!opt.screenshot.empty() && !realTime) {
        engine::Log::Error("--screenshot needs a window; this run is headless");
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    long long frames = 0;
    bool shotRequested = false;
    while (!world.QuitRequested() && !g_stop) {
        if (opt.frames && frames >= *opt.frames) break;
        if (opt.seconds && world.GetClock().time >= *opt.seconds - 1e-9) break;
        float dt = 1.0f / float(std::max(1, engine::Time::TargetFrameRate()));
        if (realTime) {
            // Real time, paced to the target frame rate.
            auto target = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
            std::this_thread::sleep_until(target);
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        // The screenshot is of the last frame, drawn in full (particles and interface included).
        bool lastFrame = (opt.frames && frames + 1 >= *opt.frames) ||
                         (opt.seconds && world.GetClock().time + std::min(dt, world.GetClock().maximumDeltaTime) *
                                                                     world.GetClock().timeScale >= *opt.seconds - 1e-9);
        if (lastFrame && realTime && !opt.screenshot.empty() && !shotRequested)
            shotRequested = render->RequestScreenshot(opt.screenshot);
        world.Step(dt);
        ++frames;
    }

    if (realTime && !opt.screenshot.empty() && !shotRequested && render->RequestScreenshot(opt.screenshot)) {
        render->Render();  // ended otherwise (window closed, signal): draw the final state once more
    }
    if (!opt.stateOut.empty() && !WriteText(opt.stateOut, engine::StateDump::Build().dump(2) + "\n")) {
        engine::Log::Error("cannot write " + opt.stateOut);
    }
    prefs.Save();
    return 0;
}
