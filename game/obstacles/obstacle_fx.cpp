/*
 * Places a particle template in the world, restarts its particles and schedules its removal after
 * kLifetime seconds. The wall-hit variant only looks up the shared template and passes it on.
 * Callers need not destroy the returned entity, and should not count on it beyond that time.
 */
#include "game/obstacles/obstacle_fx.h"

#include "engine/content/template.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "game/core/game_assets.h"
#include "game/core/scheduling.h"

namespace game {

namespace {
constexpr float kLifetime = 2;  // seconds: longer than the effects' particles live
}

engine::Entity* PlayEffect(const engine::Template& effect, engine::Vec3 at, engine::Quat rotation,
                           engine::Entity* parent) {
    engine::Entity* e = engine::Instantiate(effect, at, rotation, parent);
    if (!e) return nullptr;
    if (auto* particles = e->GetComponent<engine::ParticleSystem>()) {
        particles->Clear();
        particles->Play();
    }
    // The timer tests this reference when it fires, because the effect may have been destroyed
    // earlier.
    engine::Ref<engine::Entity> spent(e);
    FunctionTimer::Create([spent] { if (spent) engine::World::Get().Destroy(spent.Get()); }, kLifetime);
    return e;
}

engine::Entity* PlayHitWallFx(engine::Vec3 at, engine::Quat rotation, engine::Entity* parent) {
    GameAssets* assets = GameAssets::Instance();
    if (!assets || !assets->HitWall) return nullptr;
    return PlayEffect(*assets->HitWall, at, rotation, parent);
}

}  // namespace game
