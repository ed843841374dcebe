// One physics step of a level-sized scene (500 static boxes, 60 trigger volumes, 20 dynamic bodies)
// and a raycast against it.
#include <benchmark/benchmark.h>

#include "engine/core/entity.h"
#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/rigidbody.h"
#include "support/test_world.h"

namespace {

using namespace engine;

// Each benchmark below builds its own copy before its timed loop, so set-up stays out of the
// figures and no run inherits bodies moved by another. The constructor fills the world, then steps
// it; only the bodies are kept by pointer, because the step benchmark resets their speed.
struct Level {
    test::TestWorld world;
    std::vector<Rigidbody*> bodies;

    Level() {
        World& w = world.World();
        int road = Layers::NameToLayer("Road");
        // A track of tiles with walls and props along it.
        for (int i = 0; i < 500; ++i) {
            Entity* e = w.CreateEntity("Static");
            // Five boxes share a row, and rows lie 2 apart, as long as a tile, so the road has no
            // gaps. For i = 7, z is 2 and lane is 2, which puts a prop at x -1, y 1.5, z 2.5.
            float z = float(i / 5) * 2.0f;
            int lane = i % 5;
            if (lane == 0) e->GetTransform().SetPosition({0, -0.5f, z}), e->SetLayer(road);
            else e->GetTransform().SetPosition({lane * 2.0f - 5.0f, 0.5f + (i % 3), z + 0.5f});
            e->AddComponent<BoxCollider>()->SetSize(lane == 0 ? Vec3{6, 1, 2} : Vec3{0.5f, 0.5f, 0.5f});
        }
        for (int i = 0; i < 60; ++i) {
            Entity* e = w.CreateEntity("Trigger");
            e->GetTransform().SetPosition({0, 1, i * 3.3f});
            auto* b = e->AddComponent<BoxCollider>();
            b->SetSize({4, 2, 0.5f});
            b->SetIsTrigger(true);
        }
        for (int i = 0; i < 20; ++i) {
            Entity* e = w.CreateEntity("Body");
            e->GetTransform().SetPosition({(i % 4) - 1.5f, 1.0f, i * 10.0f});
            e->AddComponent<SphereCollider>()->SetRadius(0.4f);
            auto* rb = e->AddComponent<Rigidbody>();
            rb->SetVelocity({0, 0, 3});
            bodies.push_back(rb);
        }
        // Ten steps run here, 0.2 s of simulated time, so the first steps of a new scene are not
        // measured.
        for (int i = 0; i < 10; ++i) world->Step(0.02f);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    auto* physics = level.world->GetSystem<PhysicsWorld>();
    for (auto _ : state) {
        state.PauseTiming();
        // Keep the bodies running along the track (awake, crossing triggers).
        for (auto* rb : level.bodies) rb->SetVelocity({0, rb->Velocity().y, 3});
        state.ResumeTiming();
        // Calls the physics system directly, which leaves the rest of a world step out of the
        // time.
        physics->FixedStep(0.02f);
    }
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Raycast(benchmark::State& state) {
    Level level;
    std::uint32_t road = Layers::GetMask({"Road"});
    float z = 0;
    for (auto _ : state) {
        RaycastHit hit;
        // Moves the ray each time and wraps just past 190, short of the last tile's end at 199.
        z = z > 190 ? 0 : z + 0.37f;
        benchmark::DoNotOptimize(Physics::Raycast({0.3f, 4, z}, {0, -1, 0}, hit, 10, road));
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RaycastAllLayers(benchmark::State& state) {
    Level level;
    float z = 0;
    for (auto _ : state) {
        RaycastHit hit;
        z = z > 190 ? 0 : z + 0.37f;
        // With no mask given, x = -3 follows the first prop column, whose boxes cover 0.5 of every
        // 2 units of z.
        benchmark::DoNotOptimize(Physics::Raycast({-3, 4, z}, {0, -1, 0}, hit, 10));
    }
}
BENCHMARK(BM_RaycastAllLayers)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
