#pragma once
// Zones she passes through: gates that take the obstacle colour when she touches them and sink into
// the road once she is past, and crawl zones that slow her to a crawl while she is inside.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/obstacles/contracts.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

namespace game {

class GatesObstacle : public engine::Component, public IObstacle {
public:
    // "_gateGreen", "_gateRed", "_matObstacle", "_offset", "_speedHide", "IsDeath"
    void Reflect(engine::Fields& f) override;

    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    void Impact(int weight, PlayerHandler& player) override;
    // Left behind her: recoloured again, and it sinks. Left before passing it: it stays.
    void Deactivation() override;

    bool IsSinking() const { return _isDeactivation; }

protected:
    void Start() override;
    void Update() override;

private:
    void Recolour();

    engine::Ref<engine::Renderer> _gateGreen, _gateRed;
    std::shared_ptr<engine::Material> _matObstacle;
    engine::Vec3 _offset{0, -12, 0};
    float _speedHide = 2;
    std::vector<std::shared_ptr<engine::Material>> _materials;
    bool _isDeactivation = false;
    engine::Vec3 _currentPosition{0, 0, 0};
    engine::Ref<PlayerHandler> _player;
    bool _isDeath = false;
};

class SneakObstacle : public engine::Component, public ISneak {
public:
    void Reflect(engine::Fields& f) override;  // "_infoSneak", "_sneakSpeedForward", "_sneakSpeedSide"

    void Sneak(const SneakFunc& skeakFunc) override;

private:
    InfoSneak _infoSneak;
    float _sneakSpeedForward = 8;
    float _sneakSpeedSide = 5;
};

}  // namespace game
