/*
 * Drives particle systems through a stepped test world and reads back their live particles to
 * check emission, ageing, motion, colour and start/stop control. Emitters come from the fixture's
 * Make, which turns off continuous emission, start speed and play-on-awake, so a test sees just
 * the particles it asks for by rate, burst or Emit. Settings go in before time is advanced with
 * Frames or Seconds, and the particle list is read afterwards.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "support/test_world.h"

using namespace engine;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    // With zero start speed and a point shape, particles are born at the emitter's origin and
    // stand still, so any offset a test measures comes from its own edit, from gravity or from
    // moving the emitter.
    ParticleSystem* Make(const char* name = "Fx", Entity* parent = nullptr) {
        Entity* e = world->CreateEntity(name, parent);
        auto* p = e->AddComponent<ParticleSystem>();
        p->playOnAwake = false;
        p->rateOverTime = 0;
        p->startSpeed = {0, 0};
        p->shape = ParticleShape::Point;
        return p;
    }
    test::TestWorld world;
};

TEST_F(ParticleTest, BurstParticlesLiveTheirLifetime) {
    ParticleSystem* p = Make();
    p->looping = false;
    p->duration = 0.5f;
    p->startLifetime = {1, 1};
    p->bursts = {{0, 10}};
    p->Play();
    world.Frames(1);
    EXPECT_EQ(p->ParticleCount(), 10u);
    // One frame plus 0.85 s is about 0.87 s: past the 0.5 s duration but short of the 1 s
    // lifetime, so the end of emission must not remove particles. Another 0.2 s passes 1 s and
    // empties the system.
    world.Seconds(0.85f);
    EXPECT_EQ(p->ParticleCount(), 10u) << "still alive at 0.87 s";
    EXPECT_TRUE(p->IsPlaying());
    world.Seconds(0.2f);
    EXPECT_EQ(p->ParticleCount(), 0u);
    EXPECT_FALSE(p->IsPlaying()) << "a one-shot stops once its particles are gone";
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleTest, RateAndLoopingBurstsEmitOverTime) {
    ParticleSystem* p = Make();
    // A 100 s lifetime outlasts the 2 s run, so the live count equals the number emitted.
    p->startLifetime = {100, 100};
    p->rateOverTime = 30;
    p->duration = 1;
    p->bursts = {{0.5f, 5}};
    p->Play();
    world.Seconds(2.0f);
    // 30 per second plus one burst per one-second cycle.
    EXPECT_NEAR(double(p->ParticleCount()), 2 * 30 + 2 * 5, 1.0);
    p->maxParticles = 20;
    p->Clear();
    p->Emit(50);
    EXPECT_EQ(p->ParticleCount(), 20u) << "capped";
}

TEST_F(ParticleTest, LiveParticlesCanBeEdited) {
    ParticleSystem* p = Make();
    p->simulationSpace = ParticleSpace::World;
    p->startLifetime = {5, 5};
    p->Emit(4);
    auto& live = p->MutableParticles();
    live[0].position = {5, 5, 5};
    live[0].velocity = {1, 0, 0};
    live[1].remainingLifetime = 0.001f;
    world.Frames(1);
    // The particle at index 1 had 0.001 s left and expires within one 1/60 s frame. The assert
    // stops the test before it indexes a list of the wrong size.
    ASSERT_EQ(p->ParticleCount(), 3u) << "the one whose life was cut short is gone";
    EXPECT_NEAR(p->Particles()[0].position.x, 5 + 1.0f / 60, 1e-4f);
    EXPECT_FLOAT_EQ(p->Particles()[0].position.y, 5);
}

TEST_F(ParticleTest, GravityAndSimulationSpace) {
    ParticleSystem* world_ = Make("World");
    world_->simulationSpace = ParticleSpace::World;
    world_->gravityModifier = 1;
    world_->startLifetime = {5, 5};
    ParticleSystem* local = Make("Local");
    local->startLifetime = {5, 5};
    world_->Emit(1);
    local->Emit(1);
    world.Seconds(1.0f);
    // After 1 s free fall gives a speed of 9.81 and a drop of 4.905. Integrating in 1/60 s frames
    // can miss the drop by about 9.81 / 120 = 0.08, which the 0.2 margin absorbs.
    EXPECT_NEAR(world_->Particles()[0].velocity.y, -9.81f, 0.2f);
    EXPECT_NEAR(world_->Particles()[0].position.y, -0.5f * 9.81f, 0.2f);

    world_->GetTransform().SetPosition({10, 0, 0});
    local->GetTransform().SetPosition({10, 0, 0});
    Vec3 w = Vec3(world_->SimulationToWorld() * Vec4(world_->Particles()[0].position, 1));
    Vec3 l = Vec3(local->SimulationToWorld() * Vec4(local->Particles()[0].position, 1));
    EXPECT_NEAR(w.x, 0, 1e-4f) << "world-space particles stay behind";
    EXPECT_NEAR(l.x, 10, 1e-4f) << "local-space particles move with the emitter";
}

TEST_F(ParticleTest, StopClearAndChildren) {
    ParticleSystem* parent = Make("Parent");
    ParticleSystem* child = Make("Child", &parent->GetEntity());
    for (auto* p : {parent, child}) {
        p->rateOverTime = 60;
        p->startLifetime = {10, 10};
    }
    parent->Play();
    EXPECT_TRUE(child->IsPlaying()) << "Play reaches the children";
    world.Seconds(0.5f);
    std::size_t n = child->ParticleCount();
    EXPECT_GT(n, 20u);
    parent->Stop();
    // The 10 s lifetime means nothing expires in this second half second, so the count can be
    // compared exactly.
    world.Seconds(0.5f);
    EXPECT_FALSE(child->IsPlaying());
    EXPECT_EQ(child->ParticleCount(), n) << "stopping ends emission, not the particles";
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent->ParticleCount() + child->ParticleCount(), 0u);
    parent->Play(false);
    EXPECT_FALSE(child->IsPlaying());
}

TEST_F(ParticleTest, RandomColoursComeFromTheGradient) {
    ParticleSystem* p = Make();
    p->randomColor = true;
    p->colorGradient.colorKeys = {{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}};
    p->startLifetime = {5, 5};
    p->Emit(40);
    float minR = 1, maxR = 0;
    for (const Particle& q : p->Particles()) {
        EXPECT_NEAR(q.color.r + q.color.b, 1.0f, 1e-3f) << "on the red-blue line";
        EXPECT_FLOAT_EQ(q.color.g, 0);
        minR = std::min(minR, q.color.r);
        maxR = std::max(maxR, q.color.r);
    }
    // A wide spread over 40 particles shows that colours are drawn per particle and not once for
    // the whole system.
    EXPECT_GT(maxR - minR, 0.5f);
}

TEST_F(ParticleTest, TintColourAndLifetimeCurves) {
    ParticleSystem* p = Make();
    EXPECT_EQ(p->TintColor(), Color{});
    p->GetMaterial().SetColor("_TintColor", {1, 1, 1, 0.25f});
    EXPECT_FLOAT_EQ(p->TintColor().a, 0.25f);
    p->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    p->startLifetime = {2, 2};
    p->Emit(1);
    world.Seconds(1.0f);
    // Halfway through a 2 s life the curve from 1 to 0 gives 0.5. One frame more or less shifts
    // that by about 0.008, inside the margin.
    EXPECT_NEAR(p->CurrentSize(p->Particles()[0]), 0.5f, 0.02f);
}

}  // namespace
