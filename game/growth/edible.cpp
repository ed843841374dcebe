/*
 * Handles a piece of food being eaten. TakeSubject spawns the effect, colours its particles and
 * attaches it to the heroine, triggers the vibration, and returns the health amount at once; two
 * routines then hide the food and destroy the effect later. The effect, vibration, model and
 * collider are each optional, and the amount is returned without them.
 */
#include "game/growth/edible.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "game/core/flow/game_manager.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Edible);

namespace {
constexpr float EAT_FX_SCALE = 0.5f;
// Long enough for the crumbs of the authored effect to land.
constexpr float EAT_FX_LIFETIME = 2;

// Asks the game manager first and searches the world only when there is no manager or it has no
// player. Null when neither finds her; the effect then stays unparented where it spawned.
engine::Entity* Heroine() {
    if (GameManager* manager = GameManager::Instance())
        if (engine::Component* player = manager->PlayerHandler()) return &player->GetEntity();
    auto* player = engine::World::Get().FindObjectOfType<PlayerHandler>();
    return player ? &player->GetEntity() : nullptr;
}
}  // namespace

void Edible::Reflect(engine::Fields& f) {
    f("_gradient", _gradient)("_health", _health)("offsetYEat", offsetYEat)("_eatType", _eatType)(
        "_vibrationConfig", _vibrationConfig)("burger", burger)("eat_FX", eat_FX)("_collider", _collider);
}

void Edible::Start() {
    // An authored collider wins; otherwise the one on this entity is what Hide switches off.
    if (!_collider) _collider = GetComponent<engine::Collider>();
}

int Edible::TakeSubject() {
    if (eat_FX) {
        const engine::Vec3 at = GetTransform().Position() + engine::Math::Up * offsetYEat;
        if (engine::Entity* fx = engine::Instantiate(*eat_FX, at, engine::Quat{1, 0, 0, 0})) {
            fx->GetTransform().SetLocalScale(engine::Vec3{EAT_FX_SCALE});
            // The crumbs travel with her.
            if (engine::Entity* heroine = Heroine()) fx->GetTransform().SetParent(&heroine->GetTransform(), true);
            if (auto* particles = fx->GetComponentInChildren<engine::ParticleSystem>()) {
                particles->randomColor = true;
                particles->colorGradient = _gradient;
            }
            StartRoutine(ReleaseEffect(fx));
        }
    }
    if (_vibrationConfig) _vibrationConfig->Vibrate();
    StartRoutine(Hide());
    return _health;
}

// One frame later, so that the effect's first frame shows the food still there.
engine::Routine Edible::Hide() {
    co_await engine::WaitForSeconds{0};
    if (burger) burger->SetActive(false);
    if (_collider) _collider->SetEnabled(false);
}

// The routine holds a reference rather than a raw pointer: the effect hangs under the heroine and
// may be gone before the wait ends.
engine::Routine Edible::ReleaseEffect(engine::Ref<engine::Entity> effect) {
    co_await engine::WaitForSeconds{EAT_FX_LIFETIME};
    if (effect) engine::World::Get().Destroy(effect.Get());
}

}  // namespace game
