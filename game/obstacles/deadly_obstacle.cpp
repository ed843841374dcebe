#include "game/obstacles/deadly_obstacle.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/core/vibration_config.h"
#include "game/player/player_handler.h"
#include "game/states/beam_rig.h"

namespace game {

ENGINE_REGISTER_COMPONENT(DeadlyObstacle);

void DeadlyObstacle::Reflect(engine::Fields& f) {
    f("IsDeath", _isDeath)("_vibrationConfig", _vibrationConfig)("splashFX", splashFX);
}

void DeadlyObstacle::Impact(int, PlayerHandler& player) {
    if (_isDeath) return;
    if (auto* splash = splashFX.Get()) {
        const engine::Transform* hips = player.RootHipsPlayer();
        engine::Vec3 at = hips ? hips->Position() : player.GetTransform().Position();
        // Rolling off a beam she comes down on her side, higher than her hips' rest.
        if (const BeamFall* rig = player.BeamFall(); rig && rig->IsRotate()) at.y += SPLASH_RAISE_ROLLING;
        splash->GetTransform().SetPosition(at);
        splash->Play();
    }
    if (_vibrationConfig) _vibrationConfig->Vibrate();
    _isDeath = true;
}

void DeadlyObstacle::RemoveIfDebris(engine::Entity* other) {
    if (other && other->CompareTag("Barrier")) engine::World::Get().Destroy(other);
}

void DeadlyObstacle::OnCollisionEnter(const engine::Collision& collision) { RemoveIfDebris(collision.entity); }

// A zone that is only a trigger has no solid contact: debris falling into it goes all the same.
void DeadlyObstacle::OnTriggerEnter(engine::Collider& other) {
    if (auto* body = other.AttachedRigidbody()) RemoveIfDebris(&body->GetEntity());
    else RemoveIfDebris(&other.GetEntity());
}

}  // namespace game
