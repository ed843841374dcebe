#pragma once
// Particle effects: an emitter (rate and bursts, start lifetime, speed, size and colour, gravity,
// local or world space, looping) whose live particles are a plain array the game may read and edit
// (a HUD effect steers them to a target) and the renderer draws as billboards. Simulated after
// Update (PostUpdate phase) on scaled time, or on unscaled time with `unscaledTime`.
#include <memory>
#include <vector>

#include "engine/content/curve.h"
#include "engine/content/enum.h"
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Material;

ENGINE_ENUM(ParticleSpace, Local, World)
ENGINE_ENUM(ParticleShape, Sphere, Hemisphere, Cone, Box, Point)
ENGINE_ENUM(ParticleStopBehavior, StopEmitting, StopEmittingAndClear)

struct Particle {
    Vec3 position{0, 0, 0};  // in the system's simulation space
    Vec3 velocity{0, 0, 0};
    float size = 1;          // start size; the drawn size follows sizeOverLifetime
    Color color{};           // start colour; the drawn colour follows colorOverLifetime
    float remainingLifetime = 1;
    float startLifetime = 1;
    float Age01() const { return startLifetime > 0 ? 1 - remainingLifetime / startLifetime : 1; }
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
    void Reflect(Fields& f) { f("time", time)("count", count); }
};

class ParticleSystem : public Component {
public:
    void Reflect(Fields& f) override;

    float duration = 1;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    Vec2 startLifetime{1, 1};  // random in [x, y]
    Vec2 startSpeed{5, 5};
    Vec2 startSize{1, 1};
    Color startColor{};
    bool randomColor = false;  // start colour picked at random along colorGradient
    Gradient colorGradient;
    Gradient colorOverLifetime;       // multiplies the start colour; empty = unchanged
    AnimationCurve sizeOverLifetime;  // multiplies the start size; empty = unchanged
    float gravityModifier = 0;
    ParticleSpace simulationSpace = ParticleSpace::Local;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;
    float angle = 25;  // cone half angle, degrees
    Vec3 boxSize{1, 1, 1};
    bool unscaledTime = false;
    std::shared_ptr<const Material> material;
    // False for a system the interface draws (engine/ui/ui_particles.h): no billboards in 3D.
    bool drawBillboards = true;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const;
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }

    const std::vector<Particle>& Particles() const { return particles_; }
    std::vector<Particle>& MutableParticles() { return particles_; }
    std::size_t ParticleCount() const { return particles_.size(); }
    ParticleSpace SimulationSpace() const { return simulationSpace; }
    // Simulation space to world (identity for world space).
    Mat4 SimulationToWorld() const;
    // What the renderer draws for a particle right now.
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;

    // The per-system material instance ("_TintColor" multiplies every particle's colour).
    Material& GetMaterial();
    const std::shared_ptr<const Material>& RenderMaterial() const { return material; }
    Color TintColor() const;

    // Advances emission and particles by dt seconds (called by the particle system updater).
    void Simulate(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SpawnOne();
    std::vector<ParticleSystem*> WithChildren(bool withChildren);

    std::vector<Particle> particles_;
    std::shared_ptr<Material> instance_;
    bool playing_ = false;
    float time_ = 0;          // since Play, delay included
    float emitCarry_ = 0;     // fractional particles owed to the rate
    bool registered_ = false;
};

}  // namespace engine
