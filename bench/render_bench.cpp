// Renderer costs on the CPU: planning a frame (culling, instancing groups, shadow casters), planning
// plus submitting it to OpenGL (needs a display: run under xvfb-run; GPU time is kept out by waiting
// for the GPU outside the timed region, and with Mesa's software renderer, whose "GPU" work happens
// inside the draw calls, by its no-op pipe driver), and the deformation of the body mesh.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/content/boot.h"
#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// 1 500 primitives of every kind with a dozen materials on a 30 x 50 field in front of the camera,
// a sun with hard shadows, fog and a sky.
Camera* BuildField(World& w) {
    Entity* cam = w.CreateEntity("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition({0, 6, -10});
    cam->GetTransform().SetEulerAngles({25, 0, 0});
    Camera* camera = cam->AddComponent<Camera>();
    Entity* sun = w.CreateEntity("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->shadows = LightShadows::Hard;
    auto* settings = w.CreateEntity("Settings")->AddComponent<RenderSettings>();
    settings->fog = true;
    settings->skybox = Material::Create(ShaderType::Sky);
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 12; ++i) materials.push_back(Material::Create(ShaderType::Lit, {0.2f + 0.06f * i, 0.5f, 0.9f - 0.06f * i, 1}));
    const PrimitiveType kinds[] = {PrimitiveType::Box, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                                   PrimitiveType::Ramp, PrimitiveType::Torus, PrimitiveType::Quad, PrimitiveType::Plane};
    for (int i = 0; i < 1500; ++i) {
        Entity* e = w.CreateEntity("Prop");
        e->GetTransform().SetPosition({float(i % 30) - 15.0f, 0.5f, float(i / 30)});
        e->GetTransform().SetEulerAngles({0, float(i * 37 % 360), 0});
        float s = kinds[i % 8] == PrimitiveType::Plane ? 0.08f : 0.6f;
        e->GetTransform().SetLocalScale(Vec3(s));
        auto* r = e->AddComponent<MeshRenderer>();
        r->SetMesh(kinds[i % 8]);
        r->SetSharedMaterial(materials[static_cast<std::size_t>(i % 12)]);
    }
    return camera;
}
}  // namespace

static void BM_PlanFrame1500Shadows(benchmark::State& state) {
    test::TestWorld tw;
    Camera* camera = BuildField(tw.World());
    auto& rs = *tw->GetSystem<RenderSystem>();
    tw.Frames(1);
    for (auto _ : state) benchmark::DoNotOptimize(rs.Plan(*camera).instances.data());
    const FramePlan& p = rs.LastPlan();
    state.counters["visible"] = double(p.visibleRenderers);
    state.counters["groups"] = double(p.opaque.size());
    state.counters["casters"] = double(p.shadowInstances.size());
}
BENCHMARK(BM_PlanFrame1500Shadows)->Unit(benchmark::kMicrosecond);

static void BM_PlanAndSubmitFrame1500Shadows(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    setenv("GALLIUM_NOOP", "1", 0);  // Mesa: drop the rasterisation, keep the driver's CPU work
    test::TestWorld data;            // temporary data folder and content
    WorldOptions o;
    o.headless = false;
    World w(o);
    std::string error;
    BootContent(w, &error);
    auto& rs = *w.GetSystem<RenderSystem>();
    if (!rs.HasWindow()) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    BuildField(w);
    w.StepFrames(2);  // uploads and shader warm-up
    for (auto _ : state) {
        rs.DrawFrame();
        state.PauseTiming();
        rs.Backend()->Finish();
        state.ResumeTiming();
    }
    state.counters["drawCalls"] = rs.Backend()->FrameStats().drawCalls;
    state.counters["shadowDrawCalls"] = rs.Backend()->FrameStats().shadowDrawCalls;
}
BENCHMARK(BM_PlanAndSubmitFrame1500Shadows)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_BodyTwoBlendShapes(benchmark::State& state) {
    auto mesh = BuildBodyMesh();
    std::vector<float> weights{35, 180};
    std::vector<Vec3> out;
    for (auto _ : state) {
        ApplyBlendShapes(*mesh, weights, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = double(mesh->VertexCount());
}
BENCHMARK(BM_BodyTwoBlendShapes)->Unit(benchmark::kMicrosecond);

static void BM_BodyBakeShapesAndBones(benchmark::State& state) {
    test::TestWorld tw;
    auto* figure = tw->CreateEntity("Heroine")->AddComponent<BodyFigure>();
    SkinnedMeshRenderer& body = *figure->Body();
    body.SetBlendShapeWeight(ThinBlendShape, 35);
    body.SetBlendShapeWeight(GrowBlendShape, 180);
    for (auto _ : state) benchmark::DoNotOptimize(body.BakeMesh().positions.data());
}
BENCHMARK(BM_BodyBakeShapesAndBones)->Unit(benchmark::kMicrosecond);
