// Animation and effect costs per frame: animators with procedural poses for a crowd of figures, and
// the simulation of live particles.
#include <benchmark/benchmark.h>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/procedural_pose.h"
#include "engine/content/assets.h"
#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/particle_system.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// A bone tree of the body figure (no meshes: only the animation cost is measured).
Entity* MakeFigure(World& w, int index) {
    Entity* root = w.CreateEntity("Figure" + std::to_string(index));
    root->GetTransform().SetPosition({float(index % 6) * 2, 0, float(index / 6) * 2});
    std::vector<Entity*> bones(BodyBones::Count);
    for (int b = 0; b < BodyBones::Count; ++b) {
        int parent = BodyBones::Parent(b);
        bones[b] = w.CreateEntity(BodyBones::Names[b], parent < 0 ? root : bones[parent]);
        bones[b]->GetTransform().SetLocalPosition(BodyBones::RestLocalPosition(b));
    }
    return root;
}

// 30 figures: animator update (transitions, events) plus pose evaluation, one frame.
void BM_Animators30WithPoses(benchmark::State& state) {
    test::TestWorld w;
    auto controller = Assets::Load<AnimatorController>("anim/heroine.json");
    const char* states[] = {"Run", "Jiggle_SexyDance", "BeamWalk", "Idle", "Roll", "Win"};
    std::vector<Animator*> animators;
    for (int i = 0; i < 30; ++i) {
        Entity* f = MakeFigure(w.World(), i);
        auto* a = f->AddComponent<Animator>();
        a->SetController(controller);
        f->AddComponent<ProceduralPose>();
        a->SetInteger("Run_id", i % 6);
        a->Play(states[i % 6], 0, float(i) / 30.0f);
        animators.push_back(a);
    }
    w.Frames(2);
    auto* system = w->GetSystem<AnimationSystem>();
    int frame = 0;
    for (auto _ : state) {
        // A third of the figures are always in a cross-fade, the costlier case.
        if (++frame % 20 == 0)
            for (int i = 0; i < 10; ++i) animators[i * 3]->CrossFadeInFixedTime(states[(frame / 20 + i) % 6], 0.3f);
        system->PostUpdate();
    }
}
BENCHMARK(BM_Animators30WithPoses)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

// One frame of simulation of 1 000 live particles under gravity.
void BM_Particles1000(benchmark::State& state) {
    test::TestWorld w;
    auto* p = w->CreateEntity("Fx")->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->gravityModifier = 1;
    p->startLifetime = {1e6f, 1e6f};
    p->maxParticles = 1000;
    p->Emit(1000);
    for (auto _ : state) p->Simulate(1.0f / 60.0f);
    if (p->ParticleCount() != 1000) state.SkipWithError("particles died");
}
BENCHMARK(BM_Particles1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace
