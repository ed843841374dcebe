// snack-sprint: the game in a window, or headless for tests, the bot and benchmarks.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/assets_folder.h"
#include "app/autoplay/bot.h"
#include "app/autoplay/level_tally.h"
#include "app/options.h"
#include "engine/content/boot.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/background_writer.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "engine/platform/quoted.h"
#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/services/services_system.h"
#include "game/core/saves/saves.h"
#include "game/level/chosen_track.h"
#include "game/level/track_preview.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// The first line of this run's log: enough to tell runs apart and to repeat one.
std::string RunHeader(int argc, char** argv, const std::string& assets) {
    std::string header = "snack-sprint started, pid " + std::to_string(::getpid()) + ", arguments:";
    for (int i = 1; i < argc; ++i) header += " " + engine::Quoted(argv[i]);
    if (argc == 1) header += " none";
    return header + ", data folder " + engine::DataFolder::Path() + ", assets " + assets;
}

// Plain write (not atomic: the path may be a pipe or /dev/stdout). False with the reason in `error`.
bool WriteText(const std::string& path, const std::string& text, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    int e = errno;
    if (f && std::fclose(f) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) *error = path + ": " + std::strerror(e);
    return ok;
}

// What a file looked like before the run, to tell afterwards whether the run wrote it.
struct FileMark {
    bool exists = false;
    timespec modified{};
    off_t size = 0;
};
FileMark Mark(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {true, st.st_mtim, st.st_size};
}
bool WrittenSince(const std::string& path, const FileMark& before) {
    FileMark now = Mark(path);
    return now.exists && (!before.exists || now.size != before.size || now.modified.tv_sec != before.modified.tv_sec ||
                          now.modified.tv_nsec != before.modified.tv_nsec);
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
    if (opt.version) {
        std::printf("snack-sprint %s\n", SNACK_VERSION);
        return 0;
    }

    std::error_code ec;
    const std::string assets = opt.assetsDir.empty() ? app::AssetsFolder(argv[0]) : opt.assetsDir;
    if (!std::filesystem::is_directory(assets, ec)) {
        std::fprintf(stderr, "snack-sprint: assets folder not found: %s\n", assets.c_str());
        return opt.assetsDir.empty() ? 1 : 2;
    }

    std::string dataDir = engine::DataFolder::Resolve(opt.dataDir);
    if (dataDir.empty() || !engine::DataFolder::Use(dataDir, &error)) {
        std::fprintf(stderr, "snack-sprint: no data folder: %s\n", error.empty() ? "no home folder" : error.c_str());
        return 1;
    }
    // Before anything is read or written there: a second game on the folder leaves it alone.
    if (!engine::DataFolder::Lock(&error)) {
        std::fprintf(stderr, "snack-sprint: %s; close the other game or pass another --data-dir\n", error.c_str());
        return 1;
    }
    if (engine::DataFolder::Writable())
        engine::Log::OpenFile(engine::DataFolder::File("game.log"), RunHeader(argc, argv, assets));
    else
        engine::Log::Warning("the data folder " + engine::DataFolder::Path() +
                             " is read-only: the game runs, but progress will not be saved");
    const std::uint64_t seed = opt.seed ? *opt.seed : std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Random::Seed(seed);
    auto& prefs = engine::Preferences::Instance();
    prefs.Load(engine::DataFolder::Path());

    engine::ServicesSystem::SetCommandLine(opt.services);
    engine::WorldOptions wo;
    wo.headless = opt.headless || opt.printTracks.has_value();  // the preview never opens a window
    wo.drawInterface = !wo.headless;
    wo.screenWidth = opt.width;
    wo.screenHeight = opt.height;
    wo.assetsDir = assets;
    engine::World world(wo);
    auto* render = world.GetSystem<engine::RenderSystem>();
    // A window that could not be opened leaves a headless run (the renderer said why); a player who
    // asked for neither a headless run nor a length would only get a game running unseen.
    const bool realTime = render && render->HasWindow();
    if (!wo.headless && !realTime && !opt.frames && !opt.seconds) {
        std::fputs("no display; use --headless\n", stderr);
        return 1;
    }
    const std::string placementFile = engine::DataFolder::File("window.json");
    if (realTime && !opt.windowGiven) {
        std::string warning;
        auto placement = engine::WindowMemory::Load(placementFile, &warning);
        if (!warning.empty()) engine::Log::Warning("window: " + warning);
        if (placement) render->GetWindow()->Apply(*placement);
        else render->GetWindow()->FitToDisplay();
    }
    if (!engine::BootContent(world, &error)) {
        engine::Log::Error(error);
        return 1;
    }
    if (!opt.segments.empty() && !game::ChosenTrack::Set(opt.segments, &error)) {
        std::fprintf(stderr, "snack-sprint: --segments: %s\n\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (opt.printTracks) {
        // A designer's preview: nothing is played and nothing is saved.
        if (!game::PrintTracks(*opt.printTracks, std::cout, &error)) {
            std::fprintf(stderr, "snack-sprint: --print-tracks: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (opt.level) {
        // Level N as consecutive play builds it: the generated tracks before it are laid first.
        if (opt.segments.empty() && !game::LayTracksBefore(*opt.level, &error)) {
            std::fprintf(stderr, "snack-sprint: --level: %s\n", error.c_str());
            return 1;
        }
        game::Saves::LevelComplete().SetValue(*opt.level - 1);
    }
    engine::StateDump::AddSection("prefs", [] { return engine::Preferences::Instance().ToJson(); });

    if (!opt.inputFile.empty() && !engine::Input::LoadScript(opt.inputFile, &error)) {
        std::fprintf(stderr, "snack-sprint: --input: %s\n", error.c_str());
        return 2;
    }

    // The bot and the record of finished levels.
    std::unique_ptr<autoplay::Bot> bot;
    std::unique_ptr<autoplay::LevelTally> tally;
    if (!opt.autoplay.empty() || opt.levels) {
        tally = std::make_unique<autoplay::LevelTally>();
        if (!opt.autoplay.empty()) {
            autoplay::Style style = autoplay::Style::Good;
            autoplay::ParseStyle(opt.autoplay, style);
            bot = std::make_unique<autoplay::Bot>(style, seed);
        }
        engine::StateDump::AddSection("autoplay", [&tally, &bot] {
            if (bot) tally->AddFaults(bot->Faults());
            return tally->ToJson();
        });
    }

    int startIndex = 0;
    if (!opt.scene.empty()) {
        auto list = world.BuildList();
        list.push_back(opt.scene);
        startIndex = int(list.size()) - 1;
        world.SetBuildList(list);
    }
    if (!world.LoadScene(startIndex)) return 1;

    int exitCode = 0;
    if (!opt.screenshot.empty() && !realTime) {
        engine::Log::Error("--screenshot needs a window; this run is headless, so " + opt.screenshot + " is not made");
        exitCode = 1;
    }
    const FileMark shotBefore = Mark(opt.screenshot);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    long long frames = 0;
    bool shotRequested = false;
    while (!world.QuitRequested() && !g_stop) {
        if (opt.frames && frames >= *opt.frames) break;
        // Run time, not game time: a paused game (time scale 0) still ends.
        if (opt.seconds && world.GetClock().unscaledTime >= *opt.seconds - 1e-9) break;
        // A minimised window shows nothing: a few frames a second keep it answering.
        int fps = realTime && engine::Pause::Has(engine::PauseReason::Minimized) ? 10 : engine::Time::TargetFrameRate();
        float dt = 1.0f / float(std::max(1, fps));
        if (realTime) {
            // Real time, paced to the target frame rate.
            auto target = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
            engine::Time::WaitUntil(target);
            auto now = clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        // The screenshot is of the last frame, drawn in full (particles and interface included).
        bool lastFrame = (opt.frames && frames + 1 >= *opt.frames) ||
                         (opt.seconds && world.GetClock().unscaledTime + std::min(dt, world.GetClock().maximumDeltaTime) >=
                                             *opt.seconds - 1e-9);
        if (lastFrame && realTime && !opt.screenshot.empty() && !shotRequested)
            shotRequested = render->RequestScreenshot(opt.screenshot);
        if (bot) bot->BeforeFrame();
        const auto stepStart = clock::now();
        world.Step(dt);
        if (tally) tally->NoteFrame(std::chrono::duration<double>(clock::now() - stepStart).count());
        ++frames;
        if (opt.levels && tally->Finished() >= *opt.levels) break;
        if (bot && bot->GaveUp()) {
            engine::Log::Error("autoplay: the game cannot go on: " + (bot->Faults().empty() ? std::string("?") : bot->Faults().back()));
            exitCode = 1;
            break;
        }
    }

    if (realTime && !opt.screenshot.empty() && !shotRequested && render->RequestScreenshot(opt.screenshot)) {
        render->Render();  // ended otherwise (window closed, signal): draw the final state once more
    }
    if (realTime && !opt.screenshot.empty() && !WrittenSince(opt.screenshot, shotBefore)) {
        engine::Log::Error("--screenshot: " + opt.screenshot + " was not made");  // the renderer said why
        exitCode = 1;
    }
    if (!opt.stateOut.empty() &&
        !WriteText(opt.stateOut, engine::StateDump::Build().dump(2) + "\n", &error)) {
        engine::Log::Error("--state-out: cannot write " + error);
        exitCode = 1;
    }
    if (realTime) {
        std::string saveError;
        if (!engine::WindowMemory::Save(placementFile, render->GetWindow()->Placement(), &saveError))
            engine::Log::Warning("window: cannot remember the window: " + saveError);
    }
    prefs.Save();
    engine::BackgroundWriter::Instance().Flush();  // every change the run made is on disk before it ends
    return exitCode;
}
