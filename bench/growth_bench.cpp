// Growth costs: one step of a blend-shape timer on the heroine's body mesh (with and without the
// deformation it causes), and a headless frame of a track with 150 pickups in view.
#include <benchmark/benchmark.h>

#include "engine/content/assets.h"
#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/camera.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/growth/ass_grow2.h"
#include "game/growth/spawner_subject.h"
#include "game/growth/subjects.h"
#include "support/test_world.h"

namespace {

struct BodyTimer {
    test::TestWorld world;
    std::shared_ptr<const game::AssGrowSettings> settings =
        engine::Assets::Load<game::AssGrowSettings>("settings/ass_grow_second.json");
    engine::SkinnedMeshRenderer* mesh = nullptr;
    game::BlendShapeTimer timer;
    game::BlendShapeTimer::Rules rules;

    BodyTimer() {
        auto* figure = world->CreateEntity("Model")->AddComponent<engine::BodyFigure>();
        mesh = figure->Body();
        rules = {settings.get(), &settings->ScaleCurveDynamicGrow(), game::StateAssGrow::Up, false};
    }
    // Restarts the ease whenever it ends, so every iteration is a real step.
    void Step() {
        if (!timer.Step(*mesh, 0.02f)) timer.Begin(*mesh, game::GROW_BLEND_SHAPE, 50, rules);
    }
};

void BM_BlendShapeTimerStep(benchmark::State& state) {
    BodyTimer b;
    b.timer.Begin(*b.mesh, game::GROW_BLEND_SHAPE, 50, b.rules);
    for (auto _ : state) {
        b.Step();
        benchmark::DoNotOptimize(b.mesh->GetBlendShapeWeight(game::GROW_BLEND_SHAPE));
    }
}
BENCHMARK(BM_BlendShapeTimerStep);

// The step plus the body's deformation by the new weight (what the renderer pays once a frame).
void BM_BlendShapeTimerStepWithBake(benchmark::State& state) {
    BodyTimer b;
    b.timer.Begin(*b.mesh, game::GROW_BLEND_SHAPE, 50, b.rules);
    for (auto _ : state) {
        b.Step();
        benchmark::DoNotOptimize(b.mesh->BakeMesh().positions.data());
        state.PauseTiming();
        b.world.Frames(1);  // a new frame: the next bake is not cached
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlendShapeTimerStepWithBake)->Unit(benchmark::kMicrosecond);

// The step plus only the blend-shape part of that deformation (no skinning).
void BM_BlendShapeTimerStepWithShapes(benchmark::State& state) {
    BodyTimer b;
    b.timer.Begin(*b.mesh, game::GROW_BLEND_SHAPE, 50, b.rules);
    std::vector<float> weights(2);
    std::vector<engine::Vec3> shaped;
    for (auto _ : state) {
        b.Step();
        weights[0] = b.mesh->GetBlendShapeWeight(game::THIN_BLEND_SHAPE);
        weights[1] = b.mesh->GetBlendShapeWeight(game::GROW_BLEND_SHAPE);
        engine::ApplyBlendShapes(*b.mesh->SharedMesh(), weights, shaped);
        benchmark::DoNotOptimize(shaped.data());
    }
}
BENCHMARK(BM_BlendShapeTimerStepWithShapes)->Unit(benchmark::kMicrosecond);

// 150 pickups of every kind spread over three lanes in front of the camera, spawned from their
// points; one headless frame (the game's components, physics of their triggers, no drawing).
void BM_FrameWith150Pickups(benchmark::State& state) {
    game::GameEvents::ClearAll();
    test::TestWorld w;
    game::Saves::Reload();
    auto* assets = w->CreateEntity("GameAssets")->AddComponent<game::GameAssets>();
    const std::pair<game::EatType, const char*> kinds[] = {
        {game::EatType::Coin, "edibles/coin.json"},          {game::EatType::Apple, "edibles/apple.json"},
        {game::EatType::Broccole, "edibles/broccoli.json"},  {game::EatType::BroccoleBig, "edibles/broccoli_big.json"},
        {game::EatType::Burger, "edibles/burger.json"},      {game::EatType::BurgerBig, "edibles/burger_big.json"},
        {game::EatType::Cake, "edibles/cake.json"},          {game::EatType::French_fries, "edibles/french_fries.json"},
        {game::EatType::Hotdog, "edibles/hotdog.json"},      {game::EatType::Cucumber, "edibles/cucumber.json"}};
    assets->Coin = engine::Assets::LoadTemplate(kinds[0].second);
    assets->Apple = engine::Assets::LoadTemplate(kinds[1].second);
    assets->Broccoli = engine::Assets::LoadTemplate(kinds[2].second);
    assets->BigBroccoli = engine::Assets::LoadTemplate(kinds[3].second);
    assets->Burger = engine::Assets::LoadTemplate(kinds[4].second);
    assets->BigBurger = engine::Assets::LoadTemplate(kinds[5].second);
    assets->Cake = engine::Assets::LoadTemplate(kinds[6].second);
    assets->French_fries = engine::Assets::LoadTemplate(kinds[7].second);
    assets->Hotdog = engine::Assets::LoadTemplate(kinds[8].second);
    assets->Сucumber = engine::Assets::LoadTemplate(kinds[9].second);
    auto* track = w->CreateEntity("Track");
    for (int i = 0; i < 150; ++i) {
        auto* point = w->CreateEntity("SpawnPoint", track);
        point->GetTransform().SetLocalPosition({float(i % 3 - 1) * 1.2f, 0, 4.0f + float(i / 3) * 1.5f});
        point->AddComponent<game::SpawnerSubject>()->SetEatType(kinds[i % 10].first);
    }
    auto* camera = w->CreateEntity("Main Camera");
    camera->SetTag("MainCamera");
    camera->GetTransform().SetPosition({0, 4, -3});
    camera->GetTransform().SetEulerAngles({20, 0, 0});
    camera->AddComponent<engine::Camera>();
    w.Frames(2);
    if (track->GetComponentsInChildren<game::ISubjects>().size() != 150) state.SkipWithError("pickups missing");
    for (auto _ : state) w.Frames(1);
}
BENCHMARK(BM_FrameWith150Pickups)->Unit(benchmark::kMicrosecond);

}  // namespace
