// Moving on after a level, on the real game scene headless: the wall time from the continue tap of
// the win screen (or the retry of the lose screen) to the first frame of the next start panel. The
// scene reloads; the level manager places the level it preloaded (after a win) or the same one
// again (after a loss).
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/core/game_events.h"
#include "game/core/level_manager.h"
#include "game/core/saves/saves.h"
#include "game/economy/no_thanks_prize_button.h"
#include "game/economy/prize_screen.h"
#include "game/ui/outcome_buttons.h"
#include "game/ui/ui.h"
#include "support/game_test_world.h"

namespace {

struct GameScene {
    test::GameTestWorld world;
    GameScene() {
        game::Saves::PrivacyPolicy().SetValue(1);
        game::Saves::RateUs().SetValue(1);  // the one-time rate request stays out of the measured path
        world->LoadScene(0);
        WaitForStartPanel();
        // The preload of the next level is in place before the player could have finished this one.
        world->StepUntil([] { return game::LevelManager::Instance()->HasPreloadedNext(); }, 600);
    }
    static int Current() { return game::UI::Instance() ? game::UI::Instance()->CurrentPanelId() : -1; }
    bool WaitForStartPanel() {
        return world->StepUntil([] { return Current() == int(game::PanelId::StartPanel); }, 600);
    }
    // Presses the control of the screen now shown, then runs frames up to and including the first
    // frame of the next start panel; the wall time of that, in seconds.
    template <class Button>
    double PressAndReachTheNextStart(game::PanelId screen) {
        auto* panel = world->Find(std::string("Canvas/") + engine::EnumName(screen));
        auto* button = panel ? panel->GetComponentInChildren<Button>() : nullptr;
        if (!button) return -1;
        const auto start = std::chrono::steady_clock::now();
        button->OnClick();
        const bool reached = WaitForStartPanel();
        world.Frames(1);
        const auto end = std::chrono::steady_clock::now();
        return reached ? std::chrono::duration<double>(end - start).count() : -1;
    }
};

void BM_ContinueAfterAWinToTheNextStartPanel(benchmark::State& state) {
    GameScene scene;
    for (auto _ : state) {
        game::GameEvents::OnGameWin.Raise(10);
        scene.world.Frames(1);
        // On a prize level the prize screen comes first: one suitcase taken brings its refusal,
        // which leaves for the win screen.
        if (GameScene::Current() == int(game::PanelId::Prize)) {
            engine::Entity* prize = scene.world->Find("Canvas/Prize");
            game::SuitcaseRewardedButton* pick = nullptr;
            scene.world->StepUntil([&] { return prize && (pick = prize->GetComponentInChildren<game::SuitcaseRewardedButton>()); }, 120);
            if (pick) pick->OnClick();
            game::NoThanksPrizeButton* leave = nullptr;
            scene.world->StepUntil([&] { return prize && (leave = prize->GetComponentInChildren<game::NoThanksPrizeButton>()); }, 240);
            if (leave) leave->OnClick();
            scene.world->StepUntil([] { return GameScene::Current() == int(game::PanelId::WinPanel); }, 120);
        }
        const double seconds = scene.PressAndReachTheNextStart<game::GameplayWinPanel>(game::PanelId::WinPanel);
        if (seconds < 0) {
            state.SkipWithError("the next start panel did not come");
            break;
        }
        state.SetIterationTime(seconds);
        scene.world->StepUntil([] { return game::LevelManager::Instance()->HasPreloadedNext(); }, 600);
    }
}
BENCHMARK(BM_ContinueAfterAWinToTheNextStartPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RetryAfterALossToTheSameStartPanel(benchmark::State& state) {
    GameScene scene;
    for (auto _ : state) {
        game::GameEvents::OnGameLose.Raise();
        scene.world.Frames(1);
        const double seconds = scene.PressAndReachTheNextStart<game::GameplayLosePanel>(game::PanelId::LosePanel);
        if (seconds < 0) {
            state.SkipWithError("the start panel did not come back");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_RetryAfterALossToTheSameStartPanel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
