#pragma once
// Obstacles that knock a light heroine back and are smashed by a heavy one: a spinner (thrown
// against the side of it she came from) and a cheese block full of holes (always thrown back).
// After a knock-back they let her be for _punchDuration seconds. What flies when one is smashed is
// thrown by _breakPieces, which sits still in the segment (both turn or slide) and is moved to the
// smashed part first.
#include <memory>

#include "engine/core/component.h"
#include "game/obstacles/contracts.h"

namespace game {

class VibrationConfig;
class BreakPieces;

class KnockBackObstacle : public engine::Component, public IObstacle {
public:
    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    // Weight from _breakingMin on smashes it (it goes off, its pieces fly); lighter knocks her back.
    void Impact(int weight, PlayerHandler& player) override;
    void Deactivation() override {}

    int BreakingMin() const { return _breakingMin; }
    bool IsPunch() const { return _isPunch; }

protected:
    explicit KnockBackObstacle(int breakingMin) : _breakingMin(breakingMin) {}
    void ReflectKnockBack(engine::Fields& f);
    void Update() override;
    // The push of a knock-back (she is thrown against it).
    virtual engine::Vec3 PunchDirection(const PlayerHandler& player) const = 0;
    virtual void OnPunch() {}

    int _breakingMin;
    engine::Ref<BreakPieces> _breakPieces;
    float _punchDuration = 1;
    bool _isPunch = false;
    float _timdePunch = 0;
    bool _isDeath = false;
};

class SpinnerObstacle : public KnockBackObstacle {
public:
    SpinnerObstacle() : KnockBackObstacle(21) {}
    // "_breakingMin", "_punchDuration", "_vibroSPinnerPunch", "_isPunch", "_timdePunch", "IsDeath",
    // "_breakPieces"
    void Reflect(engine::Fields& f) override;

protected:
    // Away from the spinner along the road: back when she is at or beyond it, else forward.
    engine::Vec3 PunchDirection(const PlayerHandler& player) const override;
    void OnPunch() override;

private:
    std::shared_ptr<const VibrationConfig> _vibroSPinnerPunch;
};

class ChesseHoleObstacle : public KnockBackObstacle {
public:
    ChesseHoleObstacle() : KnockBackObstacle(11) {}
    // "_breakingMin", "_punchDuration", "_isPunch", "_timdePunch", "IsDeath", "_breakPieces"
    void Reflect(engine::Fields& f) override;

protected:
    engine::Vec3 PunchDirection(const PlayerHandler&) const override { return engine::Math::Forward; }
};

}  // namespace game
