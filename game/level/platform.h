#pragma once
// A moving platform that carries the character standing on it: the mover hands it the platform's
// displacement every physics step.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/layer_mask.h"

namespace engine {
class Rigidbody;
}

namespace game {

class Platform : public engine::Component {
public:
    // A larger jump in one step is a teleport of the platform, not a ride.
    static constexpr float MAX_CARRY_SQR = 1.0f;

    void Reflect(engine::Fields& f) override;

    void MoveCharacterController(const engine::Vec3& delta);
    engine::Rigidbody* Carried() const { return m_CharacterController.Get(); }

protected:
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::LayerMask layers;
    // The body of the character standing on the platform.
    engine::Ref<engine::Rigidbody> m_CharacterController;
};

}  // namespace game
