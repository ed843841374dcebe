#pragma once
// An object that gets out of her way once she has passed into it: it vanishes at once, or sinks
// out of sight (gates that go down behind her).
#include "engine/core/component.h"
#include "game/obstacles/contracts.h"

namespace game {

class HideObjectObstacle : public engine::Component, public IObstacle {
public:
    // "_objectHide", "_isHide", "_offset", "_speedHide", "IsDeath", "_isDeactivation"
    void Reflect(engine::Fields& f) override;
    void Impact(int weight, PlayerHandler& player) override;
    void Deactivation() override {}
    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool v) override { _isDeath = v; }

    bool IsDeactivation() const { return _isDeactivation; }

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Entity> _objectHide;
    bool _isHide = false;
    engine::Vec3 _offset{0, -12, 0};
    float _speedHide = 2;
    bool _isDeath = false;
    bool _isDeactivation = false;
    engine::Vec3 _currentPosition{0, 0, 0};
};

}  // namespace game
