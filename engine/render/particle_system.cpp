/*
 * Runs particle emitters and turns their particles into billboards. An enabled emitter registers
 * with the system, which steps it after Update and draws it in Render; Play and Stop only change
 * state that the next step reads. Simulate moves and expires particles before it spawns, and
 * SpawnOne holds the particle limit for timed emission, bursts and Emit alike. Positions stay in
 * the emitter's or the world's space, as chosen, until Render converts them.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/billboards.h"
#include "engine/render/material.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystem);

namespace {
constexpr Vec3 kGravity{0, -9.81f, 0};

float RandomIn(const Vec2& range) { return Random::Range(std::min(range.x, range.y), std::max(range.x, range.y)); }
}  // namespace

// Simulates every live emitter after Update and hands the particles to the renderer as billboards.
class ParticleSystems : public System {
public:
    explicit ParticleSystems(World&) {}
    int Order() const override { return -100; }  // submit before the renderer draws
    void Add(ParticleSystem* p) { systems_.push_back(p); }
    // The slot is set to null instead of erased, so indices stay valid if an emitter is disabled
    // while PostUpdate is looping; PostUpdate erases the holes once its loop is done.
    void Remove(ParticleSystem* p) {
        auto it = std::find(systems_.begin(), systems_.end(), p);
        if (it != systems_.end()) *it = nullptr;
        holes_ = true;
    }
    void PostUpdate() override {
        float scaled = Time::DeltaTime(), unscaled = Time::UnscaledDeltaTime();
        for (std::size_t i = 0; i < systems_.size(); ++i)
            if (ParticleSystem* p = systems_[i]) p->Simulate(p->unscaledTime ? unscaled : scaled);
        if (holes_) std::erase(systems_, nullptr);
        holes_ = false;
    }
    void Render() override {
        if (GetWorld().Headless()) return;
        for (ParticleSystem* p : systems_) {
            if (!p || !p->drawBillboards || p->ParticleCount() == 0) continue;
            Mat4 toWorld = p->SimulationToWorld();
            // The matrix scales positions only, so local particles take their size from the
            // emitter's x scale; fabs below keeps a mirrored emitter's size positive.
            float scale = p->SimulationSpace() == ParticleSpace::Local ? p->GetTransform().LossyScale().x : 1.0f;
            Color tint = p->TintColor();
            billboards_.clear();
            for (const Particle& q : p->Particles()) {
                Color c = p->CurrentColor(q);
                billboards_.push_back({Vec3(toWorld * Vec4(q.position, 1)), p->CurrentSize(q) * std::fabs(scale),
                                       {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}});
            }
            Billboards::Submit(p->RenderMaterial(), billboards_.data(), billboards_.size());
        }
    }

private:
    std::vector<ParticleSystem*> systems_;
    std::vector<Billboard> billboards_;
    bool holes_ = false;
};
ENGINE_REGISTER_SYSTEM(ParticleSystems);

void ParticleSystem::Reflect(Fields& f) {
    f("duration", duration)("looping", looping)("playOnAwake", playOnAwake)("startDelay", startDelay)(
        "startLifetime", startLifetime)("startSpeed", startSpeed)("startSize", startSize)("startColor", startColor)(
        "randomColor", randomColor)("colorGradient", colorGradient)("colorOverLifetime", colorOverLifetime)(
        "sizeOverLifetime", sizeOverLifetime)("gravityModifier", gravityModifier)("simulationSpace", simulationSpace)(
        "rateOverTime", rateOverTime)("bursts", bursts)("maxParticles", maxParticles)("shape", shape)("radius", radius)(
        "angle", angle)("boxSize", boxSize)("unscaledTime", unscaledTime)("material", material);
}

void ParticleSystem::OnEnable() {
    if (auto* s = World::Get().GetSystem<ParticleSystems>()) {
        s->Add(this);
        registered_ = true;
    }
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    if (registered_)
        if (auto* w = World::Current())
            if (auto* s = w->GetSystem<ParticleSystems>()) s->Remove(this);
    registered_ = false;
    playing_ = false;
    particles_.clear();
}

std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) {
    if (!withChildren) return {this};
    return GetEntity().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* p : WithChildren(withChildren)) {
        // A playing system is not restarted; one that has stopped starts its clock anew and keeps
        // the particles still alive.
        if (p->playing_) continue;
        p->playing_ = true;
        p->time_ = 0;
        p->emitCarry_ = 0;
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* p : WithChildren(withChildren)) {
        // Living particles go on moving and ageing unless cleared, as Simulate handles them before
        // it looks at playing_.
        p->playing_ = false;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) p->particles_.clear();
    }
}

void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* p : WithChildren(withChildren)) p->particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Works while stopped or still in the start delay; beyond the limit the rest of count has no
    // effect.
    for (int i = 0; i < count; ++i) SpawnOne();
}

bool ParticleSystem::IsEmitting() const {
    if (!playing_) return false;
    return looping || time_ - startDelay < duration;
}

Mat4 ParticleSystem::SimulationToWorld() const {
    return simulationSpace == ParticleSpace::Local ? GetTransform().LocalToWorld() : Mat4(1.0f);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    return sizeOverLifetime.Length() ? p.size * sizeOverLifetime.Evaluate(p.Age01()) : p.size;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (colorOverLifetime.colorKeys.empty() && colorOverLifetime.alphaKeys.empty()) return p.color;
    Color k = colorOverLifetime.Evaluate(p.Age01());
    return {p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a};
}

Material& ParticleSystem::GetMaterial() {
    // The first call swaps the shared material for a private copy, so edits do not reach its other
    // users. Later calls return that copy.
    if (!instance_) {
        instance_ = material ? material->Clone() : Material::Create(ShaderType::Unlit);
        instance_->transparent = true;
        material = instance_;
    }
    return *instance_;
}

Color ParticleSystem::TintColor() const {
    return material && material->HasColor("_TintColor") ? material->GetColor("_TintColor") : Color{};
}

void ParticleSystem::SpawnOne() {
    // At the limit the new particle is dropped, not an old one replaced; a negative limit counts
    // as 0.
    if (int(particles_.size()) >= std::max(0, maxParticles)) return;
    Vec3 pos{0, 0, 0}, dir{0, 0, 1};
    switch (shape) {
        case ParticleShape::Sphere:
            dir = Random::OnUnitSphere();
            pos = dir * (radius * Random::Value());
            break;
        case ParticleShape::Hemisphere:
            dir = Random::OnUnitSphere();
            dir.z = std::fabs(dir.z);
            pos = dir * (radius * Random::Value());
            break;
        case ParticleShape::Cone: {
            Vec2 disc = Random::InsideUnitCircle();
            // One disc point gives both start and direction, so paths fan out: at 45 degrees a rim
            // point leaves at 45 degrees and the centre goes straight along +z. The clamp stays
            // clear of 90, where the tangent has no value.
            float spread = std::tan(Math::Clamp(angle, 0.0f, 89.0f) * Math::Deg2Rad);
            pos = Vec3(disc.x * radius, disc.y * radius, 0);
            dir = Math::Normalized(Vec3(disc.x * spread, disc.y * spread, 1));
            break;
        }
        case ParticleShape::Box:
            pos = Vec3(Random::Range(-0.5f, 0.5f) * boxSize.x, Random::Range(-0.5f, 0.5f) * boxSize.y,
                       Random::Range(-0.5f, 0.5f) * boxSize.z);
            break;
        case ParticleShape::Point: break;
    }
    Particle p;
    float speed = RandomIn(startSpeed);
    // World particles are placed once at birth and do not follow the emitter afterwards; local
    // ones stay relative to it.
    if (simulationSpace == ParticleSpace::World) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(pos);
        p.velocity = t.TransformDirection(dir) * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.size = RandomIn(startSize);
    p.color = startColor;
    if (randomColor) {
        Color g = colorGradient.Evaluate(Random::Value());
        p.color = {startColor.r * g.r, startColor.g * g.g, startColor.b * g.b, startColor.a * g.a};
    }
    p.startLifetime = p.remainingLifetime = std::max(1e-4f, RandomIn(startLifetime));
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Particles first, so newborns start at the emitter.
    if (!particles_.empty()) {
        Vec3 g = kGravity * gravityModifier;
        // Gravity points down in the world, so a turned emitter with local particles needs it in
        // its own axes.
        if (simulationSpace == ParticleSpace::Local && gravityModifier != 0)
            g = GetTransform().InverseTransformDirection(g);
        for (Particle& p : particles_) {
            p.remainingLifetime -= dt;
            // Velocity first, then position by the new velocity: from rest, with dt 0.1 and
            // gravityModifier 1, the first step falls 0.0981 units.
            p.velocity += g * dt;
            p.position += p.velocity * dt;
        }
        std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    }
    if (!playing_) return;
    // Times count from the end of the start delay. With a delay of 0.5, time_ 0.4 and dt 0.2,
    // before is -0.1 and now 0.1, so only 0.1 seconds emit.
    float before = time_ - startDelay;
    time_ += dt;
    float now = time_ - startDelay;
    if (now <= 0) return;
    // The floor keeps a zero duration from dividing by zero and from stalling the burst loop.
    float cycle = std::max(duration, 1e-3f);
    float from = std::max(before, 0.0f), to = looping ? now : std::min(now, cycle);
    if (to > from) {
        // The fraction is carried over: at a rate of 25 and steps of 0.02, each step adds 0.5 and
        // every second one spawns a particle.
        emitCarry_ += rateOverTime * (to - from);
        int n = int(emitCarry_);
        emitCarry_ -= float(n);
        // Bursts at `time` of every cycle crossed in [from, to), so one at 0 fires on the first step.
        for (auto& b : bursts) {
            if (!looping) {
                if (b.time >= from && b.time < to) n += b.count;
                continue;
            }
            // First repeat at or after from: for cycle 2, b.time 0.5 and from 2.3, ceil(0.9) is 1
            // and t is 2.5, so it fires if to lies beyond that. The max keeps t from falling
            // before b.time.
            float t = b.time + std::max(0.0f, std::ceil((from - b.time) / cycle)) * cycle;
            for (; t < to; t += cycle) n += b.count;
        }
        for (int i = 0; i < n; ++i) SpawnOne();
    }
    // A one-shot system plays until its last particle is gone; Play can then start it again.
    if (!looping && now >= cycle && particles_.empty()) playing_ = false;
}

}  // namespace engine
