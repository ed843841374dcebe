#pragma once
// Obstacles that make her jump. The ballistic ones (IJumping) hand the jump states a landing and
// an apex marker by her weight: a kicker throws a light heroine far and a heavy one short, a ledge
// lets only a light one up (a heavy one crashes into it), a pit is cleared only while light (a
// heavy one lands stuck in it). JumpCurveObstacle hands the curve-jump state its landing points
// (trampolines, fans, the ends of a slide, rolling beams) while her health is below its limit.
#include <vector>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "game/obstacles/contracts.h"

namespace engine {
class Collider;
}

namespace game {

class JumpObstacle : public engine::Component, public IJumping {
public:
    // "_destinationJump", "_hightJump", "_destinationJumpFall", "_hightJumpFall", "_forceJump",
    // "_forceJumpFall", "_breakingMin", "IsJump"
    void Reflect(engine::Fields& f) override;

    bool IsJump() const override { return _isJump; }
    // Weight up to _breakingMin: the full jump; heavier: the short one.
    void Jump(const JumpFunc& jumpFunc, int weight) override;

protected:
    void CheckContent(engine::ContentCheck& check) const override;

private:
    engine::Ref<engine::Entity> _destinationJump, _hightJump, _destinationJumpFall, _hightJumpFall;
    float _forceJump = 10, _forceJumpFall = 10;
    int _breakingMin = 4;
    bool _isJump = false;
};

class LandJumpObstacle : public engine::Component, public IJumping {
public:
    void Reflect(engine::Fields& f) override;  // "_destinationJump", "_hightJump", "_forceJump", "_breakingMin", "IsJump"

    bool IsJump() const override { return _isJump; }
    // Weight up to _breakingMin: up onto it; heavier: no jump, and running into it is fatal.
    void Jump(const JumpFunc& jumpFunc, int weight) override;

protected:
    void CheckContent(engine::ContentCheck& check) const override;

private:
    engine::Ref<engine::Entity> _destinationJump, _hightJump;
    float _forceJump = 10;
    int _breakingMin = 4;
    bool _isJump = false;
};

class HoleJumpObstacle : public engine::Component, public IJumping {
public:
    // "_colliderVar2", "_deadZone", "_destinationJump", "_destinationJumpStack", "_hightJump",
    // "_hightJumpStack", "_forceJump", "_breakingMin", "IsJump"
    void Reflect(engine::Fields& f) override;

    bool IsJump() const override { return _isJump; }
    // Opens the pit, then: weight up to _breakingMin clears it, heavier lands stuck in it.
    void Jump(const JumpFunc& jumpFunc, int weight) override;

protected:
    void CheckContent(engine::ContentCheck& check) const override;

private:
    engine::Ref<engine::Entity> _colliderVar2, _deadZone;
    engine::Ref<engine::Entity> _destinationJump, _destinationJumpStack, _hightJump, _hightJumpStack;
    float _forceJump = 10;
    int _breakingMin = 4;
    bool _isJump = false;
};

class JumpCurveObstacle : public engine::Component, public IPositiveObstacle {
public:
    // "_damageJump", "_duration", "_isCurve", "_animatorCurveDuration", "_animatorCurveDirectionZ",
    // "_endPoint", "_colider", "_typeObstaclePositiv", "_isRotateJump", "_breakHealth", "_isVibro",
    // "_deactiveObjects"
    void Reflect(engine::Fields& f) override;

    // Taken once: its collider goes off. With _isCurve the duration and the first landing point's
    // distance follow her health.
    ObstaclePosition GetPostionWay(PlayerHandler& player) override;

protected:
    void CheckContent(engine::ContentCheck& check) const override;

private:
    int _damageJump = 2;
    float _duration = 3;
    bool _isCurve = false;
    engine::AnimationCurve _animatorCurveDuration, _animatorCurveDirectionZ;
    std::vector<engine::Ref<engine::Entity>> _endPoint;
    engine::Ref<engine::Collider> _colider;
    TypeObstaclePositiv _typeObstaclePositiv = TypeObstaclePositiv::Jump;
    bool _isRotateJump = false;
    int _breakHealth = -2;
    bool _isVibro = false;
    std::vector<engine::Ref<engine::Entity>> _deactiveObjects;
};

}  // namespace game
