/*
 * Three small components that each pass one request to the engine: an extra acceleration on every
 * physics step, a sleep at start, and a mark that keeps the entity across scene loads.
 */
#include "game/core/scenery/body_helpers.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PhysicsGravity);
ENGINE_REGISTER_COMPONENT(RB_Sleep);
ENGINE_REGISTER_COMPONENT(DontDestroy);

void PhysicsGravity::Reflect(engine::Fields& f) { f("_upGravity", _upGravity); }

void PhysicsGravity::Awake() { _rigidbody = GetComponent<engine::Rigidbody>(); }

void PhysicsGravity::FixedUpdate() {
    // At _upGravity 1 a body under normal gravity is pulled twice as hard, at 0 not at all extra;
    // without a rigidbody nothing happens.
    if (engine::Rigidbody* body = _rigidbody.Get())
        body->AddForce(engine::Physics::Gravity() * _upGravity, engine::ForceMode::Acceleration);
}

void RB_Sleep::Start() {
    if (auto* body = GetComponent<engine::Rigidbody>()) body->Sleep();
}

void DontDestroy::Awake() { engine::World::Get().DontDestroyOnLoad(&GetEntity()); }

}  // namespace game
