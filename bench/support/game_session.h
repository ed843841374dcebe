#pragma once
// The game as the executable runs it, for benchmarks: a data folder, the preferences, the content,
// the start-up scene, frames on the virtual clock (headless) or paced to the target frame rate (in a
// window), and the taps a player would make. A probe just before the renderer records which panel
// each drawn frame shows.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace bench {

struct SessionOptions {
    bool headless = true;
    std::string dataDir;  // empty: a fresh temporary folder (a first launch)
    bool consentGiven = false;  // writes the accepted consent into a fresh folder (a later launch)
    std::uint64_t seed = 1;
};

class GameSession {
public:
    explicit GameSession(SessionOptions options = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::World& World() { return *world_; }
    bool HasWindow() const;
    const std::string& DataDir() const { return dataDir_; }

    // One frame: 1/60 s on the virtual clock, or paced to the target rate in a window.
    void Frame();
    // Frames until `done` holds after one (at most maxFrames); the number stepped, -1 if it never held.
    template <class F>
    int FramesUntil(F done, int maxFrames = 3600) {
        for (int i = 1; i <= maxFrames; ++i) {
            Frame();
            if (done()) return i;
        }
        return -1;
    }
    // The panel on top of the game's stack now, and in the last drawn frame (-1: none).
    int CurrentPanel() const;
    int DrawnPanel() const;
    // How many drawn frames showed `panel` since the session began.
    int FramesShowing(int panel) const;

    // Taps the centre of a listed button (as a script would); false when no such button is shown.
    bool Click(const std::string& path);
    void Press(engine::Vec2 at);
    void Release(engine::Vec2 at);
    engine::Vec2 ScreenCentre() const;

    // Consent (first launch), the start panel, the tap to play and the finger held at the centre.
    bool StartRunning();

    // Steps one frame that calls `action` after its update, where a pressed button's handler runs.
    void FrameDoing(std::function<void()> action);

private:
    std::string dataDir_;
    std::unique_ptr<engine::World> world_;
    struct Probe;
    Probe* probe_ = nullptr;  // owned by the world
    std::chrono::steady_clock::time_point last_;
};

// Sorted-sample figures.
double Median(std::vector<double> v);
double Percentile(std::vector<double> v, double p);  // p in 0..1
double Max(const std::vector<double>& v);

// Resident memory of this process, in megabytes.
double ResidentMegabytes();

}  // namespace bench
