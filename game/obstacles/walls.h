#pragma once
// Walls that test her size head-on: a glass pane that kills a light heroine and shatters for a
// heavy one, an iron wall that knocks a light one back, a brick wall she always punches through
// (a heavy one takes its middle out), and a wall along the road that narrows her lane.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "game/obstacles/contracts.h"

namespace engine {
class MeshCollider;
}

namespace game {

class Glass_Vertical;
class VibrationConfig;

class WallGlassObstacle : public engine::Component, public IObstacle {
public:
    void Reflect(engine::Fields& f) override;  // "_breakingMin", "_glassGO", "IsDeath"

    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    void Impact(int weight, PlayerHandler& player) override;
    void Deactivation() override {}

    int BreakingMin() const { return _breakingMin; }

protected:
    void Start() override;

private:
    int _breakingMin = 4;
    engine::Ref<engine::Entity> _glassGO;
    engine::Ref<Glass_Vertical> _glassVertical;
    bool _isDeath = false;
};

class WallIronObstacle : public engine::Component, public IObstacle {
public:
    // "_offsetFx", "_breakingMin", "_punchDuration", "_isDeactive", "_countBreak",
    // "_vibrationConfigPunch", "IsDeath", "_openOffset", "_speedOpen"
    void Reflect(engine::Fields& f) override;

    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    void Impact(int weight, PlayerHandler& player) override;
    void Deactivation() override {}

    bool IsPunch() const { return _isPunch; }
    int BreakingMin() const { return _breakingMin; }
    int CountBreak() const { return _countBreak; }
    // Inert for good: it rises out of her way.
    bool IsOpening() const { return _isOpening; }

protected:
    void Update() override;

private:
    void PlayHitEffect(const PlayerHandler& player) const;

    engine::Vec3 _offsetFx{0, 1.6f, -1};
    int _breakingMin = 11;
    float _punchDuration = 1;
    bool _isDeactive = false;
    int _countBreak = 0;
    std::shared_ptr<const VibrationConfig> _vibrationConfigPunch;
    bool _isDeath = false;
    bool _isPunch = false;
    float _timdePunch = 0;
    // Once its knock-backs are used up the grille lifts by `_openOffset`, each frame covering the
    // fraction frame time x `_speedOpen` of the way still to go, so that she runs under it instead
    // of through its bars.
    engine::Vec3 _openOffset{0, 3.5f, 0};
    float _speedOpen = 3;
    bool _isOpening = false;
    engine::Vec3 _closedPosition{0, 0, 0};
};

// A brick wall: every impact sends her through to its end point at the cost of wall damage; a heavy
// enough heroine also takes its blocking part out.
class ChunkWellObstacle : public engine::Component, public IWall {
public:
    void Reflect(engine::Fields& f) override;  // "_endPoint", "_breakMin", "_punchWell", "IsDeath"

    InfoWall Impact(PlayerHandler& player) override;
    void Deactivation() override {}

    int BreakMin() const { return _breakMin; }

    // The bricks a light heroine knocks out: within this of her x, up to this above her feet.
    static constexpr float HOLE_HALF_WIDTH = 0.7f;
    static constexpr float HOLE_HEIGHT = 2.2f;

private:
    engine::Ref<engine::Entity> _endPoint;
    int _breakMin = 0;
    engine::Ref<engine::Entity> _punchWell;
    engine::Ref<PlayerHandler> _player;  // kept for content; the game does not set it
    bool _isDeath = false;               // kept for content; not used
};

// A wall along the road splitting it into two lanes: while she passes it she may only steer within
// the lane she entered.
class VerticalWallObstacle : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_clampPlayer", "_clampCenterPlayer", "_clampAnother"

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Vec2 _clampPlayer{0.92f, 0.92f};
    engine::Vec2 _clampCenterPlayer{-0.35f, 0.66f};
    engine::Vec2 _clampAnother{1.98f, 3.6f};
};

// The bricks of a wall: the mesh colliders of its direct children, in child order.
class BrickSliceComponent : public engine::Component {
public:
    void Reflect(engine::Fields&) override {}
    const std::vector<engine::Ref<engine::MeshCollider>>& ChildBrickSlice() const { return _childBrickSlice; }

protected:
    void Start() override;

private:
    std::vector<engine::Ref<engine::MeshCollider>> _childBrickSlice;
};

}  // namespace game
