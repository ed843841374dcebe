/*
 * Drives the whole game from a benchmark. The constructor prepares process-wide state (data
 * folder, preferences, random seed, input, events, saves) before it builds a world and loads scene
 * 0. After that, time advances only through Frame, which the clicks and waits also call. A probe
 * system inside the world records the panel at each render and runs a one-shot action after the
 * update. Since input and events are global, the destructor clears them again.
 */
#include "support/game_session.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>

#include "engine/content/boot.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/preferences.h"
#include "engine/render/render_system.h"
#include "game/core/enums.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/ui/ui.h"
#include "support/test_world.h"

namespace bench {

namespace {
int PanelNow() { return game::UI::Instance() ? game::UI::Instance()->CurrentPanelId() : -1; }
}  // namespace

// Runs just before the renderer: what it is about to draw.
struct GameSession::Probe : engine::System {
    int Order() const override { return 999; }
    void PostUpdate() override {
        if (!action) return;
        // Emptied before the call, so the action runs once and may itself queue another for the
        // next frame.
        auto a = std::move(action);
        action = nullptr;
        a();
    }
    void Render() override {
        drawn = PanelNow();
        ++shown[drawn];
    }
    int drawn = -1;
    std::map<int, int> shown;
    std::function<void()> action;
};

GameSession::GameSession(SessionOptions o) {
    dataDir_ = o.dataDir.empty() ? test::MakeTempDir("snack-bench") : o.dataDir;
    // Only a fresh folder gets the consent; a folder passed in keeps its own preferences. It must
    // be written before the Load below.
    if (o.dataDir.empty() && o.consentGiven) test::WriteFile(dataDir_, "prefs.json", R"({"PrivacyPolicy": 1})");
    std::string error;
    if (!engine::DataFolder::Use(dataDir_, &error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
    engine::Preferences::Instance().Load(dataDir_);
    engine::Random::Seed(o.seed);
    engine::Input::Reset();
    game::GameEvents::ClearAll();
    game::Saves::Reload();
    engine::WorldOptions wo;
    wo.headless = o.headless;
    wo.drawInterface = !o.headless;  // as the game's headless runs
    world_ = std::make_unique<engine::World>(wo);
    auto probe = std::make_unique<Probe>();
    probe_ = probe.get();
    world_->AddSystem(std::move(probe));
    if (!engine::BootContent(*world_, &error)) std::fprintf(stderr, "bench: %s\n", error.c_str());
    if (!world_->LoadScene(0)) std::fprintf(stderr, "bench: the start-up scene does not load\n");
    // Set after loading, so the first paced frame does not count the loading time in its step.
    last_ = std::chrono::steady_clock::now();
}

GameSession::~GameSession() {
    world_.reset();
    engine::Input::Reset();
    game::GameEvents::ClearAll();
}

bool GameSession::HasWindow() const {
    auto* rs = world_->GetSystem<engine::RenderSystem>();
    return rs && rs->HasWindow();
}

void GameSession::Frame() {
    // The floor of 1 keeps a zero or negative target rate from giving an infinite or negative
    // step.
    float dt = 1.0f / float(std::max(1, engine::Time::TargetFrameRate()));
    if (HasWindow()) {
        using clock = std::chrono::steady_clock;
        // The deadline counts from the last wake-up, so lost time is not caught up: at a target of
        // 60, a frame that took 25 ms is followed at once by a step of about 25 ms.
        auto target = last_ + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
        std::this_thread::sleep_until(target);
        auto now = clock::now();
        dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
    }
    world_->Step(dt);
}

void GameSession::FrameDoing(std::function<void()> action) {
    probe_->action = std::move(action);
    Frame();
}

int GameSession::CurrentPanel() const { return PanelNow(); }
int GameSession::DrawnPanel() const { return probe_->drawn; }
int GameSession::FramesShowing(int panel) const {
    // Looked up with find, so asking about a panel never drawn adds no entry.
    auto it = probe_->shown.find(panel);
    return it == probe_->shown.end() ? 0 : it->second;
}

bool GameSession::Click(const std::string& path) {
    engine::Json buttons = engine::StateDump::Build()["buttons"];
    for (auto& b : buttons)
        if (b["path"] == path) {
            // The rect holds x, y, width, height: {100, 200, 80, 40} is tapped at (140, 220).
            engine::Vec2 at{b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2,
                            b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2};
            Press(at);
            Release(at);
            Frame();
            return true;
        }
    return false;
}

void GameSession::Press(engine::Vec2 at) { engine::Input::QueuePointer({0, engine::PointerEventType::Down, at}); }
void GameSession::Release(engine::Vec2 at) { engine::Input::QueuePointer({0, engine::PointerEventType::Up, at}); }
engine::Vec2 GameSession::ScreenCentre() const {
    return {float(world_->ScreenWidth()) / 2, float(world_->ScreenHeight()) / 2};
}

bool GameSession::StartRunning() {
    const int start = int(game::PanelId::StartPanel);
    // Either the start panel or the consent window ends the wait, which gives up after 600 frames.
    if (FramesUntil([&] { return CurrentPanel() == start || world_->Find("Canvas/Privacy/Window"); }, 600) < 0)
        return false;
    if (CurrentPanel() != start && !Click("Canvas/Privacy/Window/AcceptButton")) return false;
    // A current panel may not have been drawn yet, so this waits for the probe to see it.
    if (DrawnPanel() != start && FramesUntil([&] { return DrawnPanel() == start; }, 600) < 0) return false;
    if (!Click("Canvas/StartPanel/TapToPlay")) return false;
    // No release follows: the finger stays down when this returns.
    Press(ScreenCentre());
    Frame();
    return CurrentPanel() == int(game::PanelId::GamePlayPanel);
}

double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest sample without interpolating: the median of 5 values is index 2, and
    // of 4 values also index 2, the upper middle one.
    auto i = static_cast<std::size_t>(std::clamp(p, 0.0, 1.0) * double(v.size() - 1) + 0.5);
    return v[i];
}

double Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

double ResidentMegabytes() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        // Skips the rest of the line, using key as scratch space.
        std::getline(in, key);
    }
    return 0;
}

}  // namespace bench
