// The regular finish's frames, logic and physics headless: the authored finish (96 tiles with their
// triggers, the barriers, the payout, the dancing crowd) with the rival in flight over the tiles
// (her ragdoll's parts carried by the flight), and after the landing, her ragdoll tumbling limp.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/obstacles/enemy_finish_obstacle.h"
#include "game/player/player_handler.h"
#include "support/game_test_world.h"

namespace {

// A heroine of size 20 has just bumped the rival: she flies the longest flight (about 150 units
// over 2.6 s); the distance upgrade is high enough that no barrier cuts it short.
struct Launched {
    std::unique_ptr<test::GameTestWorld> world = std::make_unique<test::GameTestWorld>();
    game::EnemyFinishObstacle* rival = nullptr;

    Launched() {
        game::Saves::LevelUpgradeWells().SetValue(40);
        engine::Instantiate("finish/regular.json");
        auto* heroine = game::PlayerHandler::CreatePlayer(*engine::Assets::LoadTemplate("player/heroine.json"), {40, -2},
                                                          nullptr, nullptr);
        heroine->GetTransform().SetPosition({0, 0, 25});
        heroine->GetHealthSystem()->Heal(20);
        world->Frames(3);
        rival = (*world)->FindObjectOfType<game::EnemyFinishObstacle>();
        rival->Impact(*heroine);
        world->Seconds(0.2f);  // past the launch delay
    }
    bool Flying() const { return rival->IsPunch() && !rival->IsComplete(); }
};

void BM_RegularFinishFrameRivalInFlight(benchmark::State& state) {
    auto scene = std::make_unique<Launched>();
    long long frames = 0;
    for (auto _ : state) {
        (*scene->world)->StepFrames(1);
        ++frames;
        if (!scene->Flying()) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Launched>();
            state.ResumeTiming();
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_RegularFinishFrameRivalInFlight)->Unit(benchmark::kMicrosecond);

// The first second after she went limp: eleven dynamic parts jointed together, sliding over the
// tiles' triggers.
void BM_RegularFinishFrameRagdollTumbling(benchmark::State& state) {
    std::unique_ptr<Launched> scene;
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Launched>();
            while (scene->Flying()) (*scene->world)->StepFrames(1);
            left = 60;
            state.ResumeTiming();
        }
        (*scene->world)->StepFrames(1);
        --left;
    }
}
BENCHMARK(BM_RegularFinishFrameRagdollTumbling)->Unit(benchmark::kMicrosecond);

}  // namespace
