#pragma once
// Glass: a vertical pane that shatters into flying shards, and a floor pane that cracks under her
// more the heavier she is and gives way at its maximum weight.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/obstacles/contracts.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

namespace game {

// The shards of a vertical pane. They are hidden until the pane breaks, then fly off for half a
// second, shrinking away in the second quarter.
class Glass_Vertical : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "pieces", "glass", "GlassFX", "x", "piesesList"

    // Shatters the pane at her lateral position (relative to the pane); a pane shatters once.
    void ToGlassBreak(float playerX);
    bool IsBroken() const { return _isBroken; }
    const std::vector<engine::Ref<engine::MeshRenderer>>& Pieces() const { return piesesList; }

protected:
    void Start() override;

private:
    engine::Routine Shatter();

    engine::Ref<engine::Entity> pieces;
    engine::Ref<engine::Entity> glass;
    engine::Ref<engine::ParticleSystem> GlassFX;
    float x = 0;
    std::vector<engine::Ref<engine::MeshRenderer>> piesesList;
    std::vector<engine::Vec3> velocityAngular, velocity;
    std::vector<float> gravityFall, distMask;
    std::vector<engine::Vec3> _scales;  // each shard's authored scale: it shrinks keeping its shape
    bool _isBroken = false;
};

// A floor pane of pieces named "piece" that tilt as it cracks and fall when it collapses.
class Glass : public engine::Component {
public:
    // "_weightRange", "_isDestroyed", "maxRad", "_maxBreak", "_timeDuration"
    void Reflect(engine::Fields& f) override;

    // Has no effect: the crack ceiling stays _maxBreak.
    void SetMaxBreakGlass(int) {}

    // Set by the floor pane while she is on it.
    int weightPlayer = 0;
    engine::Ref<engine::Entity> player;
    int fractureMagnitude = 0;  // crack level: thresholds of _weightRange she reaches, minus one

    const std::vector<engine::Ref<engine::Entity>>& Pieces() const { return pieses; }
    const std::vector<float>& Levels() const { return level; }
    bool IsBreaking() const { return _isBreaking; }
    // Thresholds of `weightRange` reached by `weight`, minus one (-1 below the first).
    static int CrackLevel(const std::vector<int>& weightRange, int weight);

protected:
    void Start() override;
    void Update() override;

private:
    void Fall(std::size_t i);

    std::vector<int> _weightRange;
    bool _isDestroyed = true;
    std::vector<engine::Ref<engine::Entity>> pieses;
    std::vector<engine::Vec3> randPiesesRot;
    std::vector<float> level;
    std::vector<float> speed;
    std::vector<engine::Vec3> velocityAngular;
    float maxRad = 4;
    float radFall = 0;
    int _maxBreak = 5;
    bool isBrocken = false;
    bool _isBreaking = false;
    float _timeDuration = 3;
    float _time = 0;
};

// A hand-driven crack tester: the glass that enters its trigger follows its crack level.
class GlassSolver : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "fractureMagnitude"

    int fractureMagnitude = 0;

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    int fractureMagnitudeOld = 0;
    engine::Ref<Glass> glass;
};

// The floor pane: she stands on its collider, which gives way once she weighs its maximum.
class FloorGlassObstacle : public engine::Component, public IObstacle {
public:
    void Reflect(engine::Fields& f) override;  // "_glass", "_colliderFloor", "_maxWeight", "IsDeath"

    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    void Impact(int weight, PlayerHandler& player) override;
    void Deactivation() override;

    int MaxWeight() const { return _maxWeight; }

protected:
    void Start() override;

private:
    engine::Ref<Glass> _glass;
    engine::Ref<engine::Collider> _colliderFloor;
    int _maxWeight = 0;
    bool _isDeath = false;
    bool _givenWay = false;
};

}  // namespace game
