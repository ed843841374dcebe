// The dressed figure: the one-off cost of building every style (paid by the first figure of a run,
// in its own process here so nothing is built yet), dressing it in another outfit, and deforming
// every piece of a dressed figure for one drawn frame on the CPU, beside what the frame costs the
// CPU when the GPU deforms it.
#include <benchmark/benchmark.h>

#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "support/test_world.h"

using namespace engine;

namespace {

void BM_FirstFigureBuildsEveryStyle(benchmark::State& state) {
    for (auto _ : state) {
        test::TestWorld tw;
        auto* figure = tw->CreateEntity("Heroine")->AddComponent<BodyFigure>();
        for (int s = 0; s < TopStyleCount; ++s) figure->SetTop(s);
        for (int s = 0; s < BottomStyleCount; ++s) figure->SetBottom(s);
        benchmark::DoNotOptimize(figure);
    }
}
BENCHMARK(BM_FirstFigureBuildsEveryStyle)->Unit(benchmark::kMillisecond)->Iterations(1);

// Changing the outfit: top, bottom, hair, shoes and the trims' accent (the meshes are shared).
void BM_DressFigure(benchmark::State& state) {
    test::TestWorld tw;
    auto* figure = tw->CreateEntity("Heroine")->AddComponent<BodyFigure>();
    auto accent = Material::Create(ShaderType::Lit, {0.1f, 0.2f, 0.5f, 1});
    int k = 0;
    for (auto _ : state) {
        ++k;
        figure->SetAccentMaterial(k % 2 ? accent : nullptr);
        figure->SetTop(k % TopStyleCount);
        figure->SetBottom(k % BottomStyleCount);
        figure->SetHair(k % HairStyleCount);
        figure->SetShoes(k % ShoeStyleCount);
    }
}
BENCHMARK(BM_DressFigure)->Unit(benchmark::kMicrosecond);

// Every piece of a dressed figure deformed for one drawn frame: body, top, bottom (both following
// the body's blend shapes) and shoes.
void BM_DressedFigureBake(benchmark::State& state) {
    test::TestWorld tw;
    auto* figure = tw->CreateEntity("Heroine")->AddComponent<BodyFigure>();
    figure->SetTop(5);
    figure->SetBottom(3);  // pleated skirt over fitted briefs: the heaviest bottom
    figure->Body()->SetBlendShapeWeight(GrowBlendShape, 180);
    std::vector<SkinnedMeshRenderer*> pieces = {figure->Body(), figure->TopRenderer(), figure->BottomRenderer(),
                                                figure->ShoesRenderer(0)};
    std::size_t vertices = 0;
    for (SkinnedMeshRenderer* r : pieces) vertices += r->SharedMesh()->VertexCount();
    for (auto _ : state)
        for (SkinnedMeshRenderer* r : pieces) benchmark::DoNotOptimize(r->BakeMesh().positions.data());
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_DressedFigureBake)->Unit(benchmark::kMicrosecond);

// What drawing the same figure costs the CPU now that the GPU deforms it: each piece's pose for the
// frame (its bones' matrices and the blend-shape weights it follows), beside the bake above.
void BM_DressedFigureGpuPose(benchmark::State& state) {
    test::TestWorld tw;
    auto* figure = tw->CreateEntity("Heroine")->AddComponent<BodyFigure>();
    figure->SetTop(5);
    figure->SetBottom(3);
    figure->Body()->SetBlendShapeWeight(GrowBlendShape, 180);
    std::vector<SkinnedMeshRenderer*> pieces = {figure->Body(), figure->TopRenderer(), figure->BottomRenderer(),
                                                figure->ShoesRenderer(0)};
    for (auto _ : state)
        for (SkinnedMeshRenderer* r : pieces) {
            r->PrepareDraw();
            benchmark::DoNotOptimize(r->DrawSkin());
        }
    if (!figure->Body()->DrawSkin()) state.SkipWithError("the body is not deformed on the GPU");
}
BENCHMARK(BM_DressedFigureGpuPose)->Unit(benchmark::kMicrosecond);

}  // namespace
