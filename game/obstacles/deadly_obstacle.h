#pragma once
// A zone that kills: water, the bottom of a pit, the space under the road. Entered, it answers a
// fatal impact once; leaving re-arms it. Debris that touches it is removed.
#include <memory>

#include "engine/core/component.h"
#include "game/obstacles/contracts.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class VibrationConfig;

class DeadlyObstacle : public engine::Component, public IObstacle {
public:
    // How much higher than her hips the splash plays while her beam-fall rig rolls her.
    static constexpr float SPLASH_RAISE_ROLLING = 1.5f;

    void Reflect(engine::Fields& f) override;  // "IsDeath", "_vibrationConfig", "splashFX"

    bool IsDeath() const override { return _isDeath; }
    void SetIsDeath(bool value) override { _isDeath = value; }
    void Impact(int weight, PlayerHandler& player) override;
    void Deactivation() override { _isDeath = false; }

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    static void RemoveIfDebris(engine::Entity* other);

    bool _isDeath = false;
    std::shared_ptr<const VibrationConfig> _vibrationConfig;
    engine::Ref<engine::ParticleSystem> splashFX;
};

}  // namespace game
