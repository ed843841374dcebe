#pragma once
// The beam she walks (taken once, while she is lighter than 40), the spinning bars over rolling
// beams (a light heroine slips through them, a heavy one is hit) and the marker of a slide.
#include "engine/core/component.h"
#include "game/obstacles/contracts.h"

namespace engine {
class Collider;
}

namespace game {

class BeamObstacle : public engine::Component, public IPositiveObstacle {
public:
    static constexpr int MAX_HEALTH = 40;  // from this health on the beam is not walked

    void Reflect(engine::Fields& f) override;  // "_startPoint", "_endPoint", "_colider", "_coliderTrigger"

    // Its trigger goes off: the beam is walked once.
    ObstaclePosition GetPostionWay(PlayerHandler& player) override;

protected:
    void CheckContent(engine::ContentCheck& check) const override;

private:
    engine::Ref<engine::Entity> _startPoint, _endPoint;
    engine::Ref<engine::Collider> _colider;
    engine::Ref<engine::Collider> _coliderTrigger;
};

class BeamsRotate : public engine::Component, public IObstacle {
public:
    void Reflect(engine::Fields& f) override;  // "_breakMin", "_colliderObstacle", "IsDeath"

    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    // Lighter than _breakMin: the bars let her through.
    void Impact(int weight, PlayerHandler& player) override;
    void Deactivation() override {}

private:
    float _breakMin = 0;
    engine::Ref<engine::Collider> _colliderObstacle;
    bool _isDeath = false;
};

// Marks a slide; it answers nothing and never kills.
class SlideObstacle : public engine::Component, public IObstacle {
public:
    void Reflect(engine::Fields& f) override { f("IsDeath", _isDeath); }

    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    void Impact(int, PlayerHandler&) override {}
    void Deactivation() override {}

private:
    bool _isDeath = false;
};

}  // namespace game
