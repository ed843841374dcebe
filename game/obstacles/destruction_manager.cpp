/*
 * Wears down an integer health value and swaps the block for loose bodies once it runs out.
 * Collisions only subtract from health; the test for zero sits in FixedUpdate, which also charges
 * for spinning, so a fatal knock takes effect on a fixed step. Shatter then spawns the
 * replacements, announces the break and destroys the block.
 */
#include "game/obstacles/destruction_manager.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(DestructionManager);

void DestructionManager::Reflect(engine::Fields& f) {
    f("replacer", replacer)("replacerSmall", replacerSmall)("health", health)("impactMultiplier", impactMultiplier)(
        "twistMultiplier", twistMultiplier);
}

void DestructionManager::Start() { _chunkRB = GetComponent<engine::Rigidbody>(); }

void DestructionManager::FixedUpdate() {
    if (_shattered) return;
    if (auto* body = _chunkRB.Get()) {
        // Nearest integer, halves to the even one.
        health -= static_cast<int>(std::nearbyint(glm::length(body->AngularVelocity()) * twistMultiplier));
    }
    if (health <= 0) Shatter();
}

// Runs at both the start and the end of a contact, so the player's body is stopped at each.
void DestructionManager::StopIfPlayer(const engine::Collision& collision) {
    if (collision.rigidbody && collision.rigidbody->GetEntity().CompareTag("Player"))
        collision.rigidbody->SetVelocity({0, 0, 0});
}

void DestructionManager::OnCollisionEnter(const engine::Collision& collision) {
    // With the default multiplier, a hit at speed 4 by a body of mass 2 costs 12 health; without a
    // rigidbody it costs 6. Fractions are dropped.
    float knock = glm::length(collision.relativeVelocity) * impactMultiplier;
    if (collision.rigidbody) knock *= collision.rigidbody->Mass();
    health -= static_cast<int>(knock);
    StopIfPlayer(collision);
}

void DestructionManager::OnCollisionExit(const engine::Collision& collision) { StopIfPlayer(collision); }

void DestructionManager::Shatter() {
    // Set first so that a later FixedUpdate cannot shatter the block a second time.
    _shattered = true;
    engine::Transform& block = GetTransform();
    engine::Rigidbody* body = _chunkRB.Get();
    engine::Entity* parent = block.Parent() ? &block.Parent()->GetEntity() : nullptr;
    for (std::size_t i = 0; i < block.ChildCount(); ++i) {
        engine::Transform* child = &block.GetChild(i);
        engine::Entity& piece = child->GetEntity();
        if (piece.CompareTag("Barrier")) continue;
        const auto& kind = piece.CompareTag("BarrierSmall") ? replacerSmall : replacer;
        if (!kind) continue;
        const engine::Vec3 at = child->Position();
        engine::Entity* loose = engine::Instantiate(*kind, at, block.Rotation(), parent);
        if (!loose) continue;
        loose->SetTag("Barrier");
        if (auto* looseBody = loose->GetComponent<engine::Rigidbody>(); looseBody && body) {
            // The velocity is taken at the piece's own position, so pieces far from the centre of
            // a spinning block also inherit its swing.
            looseBody->SetVelocity(body->GetPointVelocity(at));
            looseBody->AddTorque(body->AngularVelocity());
        }
    }
    // Raised before the destroy call, because listeners receive a reference to this block.
    GameEvents::OnWallBreak.Raise(*this);
    engine::World::Get().Destroy(&GetEntity());
}

}  // namespace game
