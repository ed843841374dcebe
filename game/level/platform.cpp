/*
 * Remembers the body inside the platform's trigger and shifts it along with the platform. The
 * trigger callbacks keep m_CharacterController up to date for the accepted layers, and
 * MoveCharacterController adds the platform's displacement to that body's position.
 */
#include "game/level/platform.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Platform);

void Platform::Reflect(engine::Fields& f) { f("layers", layers); }

void Platform::OnTriggerStay(engine::Collider& other) {
    if (!layers.Contains(other.GetEntity().Layer())) return;
    // There is one slot, so with several bodies in the trigger the last one reported is carried.
    if (engine::Rigidbody* body = other.AttachedRigidbody()) m_CharacterController = body;
}

void Platform::OnTriggerExit(engine::Collider& other) {
    if (!layers.Contains(other.GetEntity().Layer())) return;
    // Another body leaving the trigger must not drop the one being carried.
    if (m_CharacterController && m_CharacterController.Get() == other.AttachedRigidbody())
        m_CharacterController.Reset();
}

void Platform::MoveCharacterController(const engine::Vec3& delta) {
    engine::Rigidbody* body = m_CharacterController.Get();
    // The squared length is compared, which avoids a root; a step of exactly one unit is already
    // refused.
    if (!body || glm::dot(delta, delta) >= MAX_CARRY_SQR) return;
    body->SetPosition(body->Position() + delta);
}

}  // namespace game
