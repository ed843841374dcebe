/*
 * Changes one health value and raises its events after storing it; Damage clamps at the minimum
 * only, Heal at the maximum only.
 */
#include "game/player/health_system.h"

#include <algorithm>

namespace game {

void HealthSystem::Damage(float amount) {
    health = std::max(health - amount, _healthMin);
    OnHealthChanged.Raise(*this, {health});
}

void HealthSystem::Heal(float amount) {
    health += amount;
    // Landing exactly on the maximum raises no OnFullHealth, overshooting it does.
    if (health > _healthMax) {
        health = _healthMax;
        OnFullHealth.Raise(*this, {health});
    }
    OnHealthChanged.Raise(*this, {health});
}

void HealthSystem::OnFullDamage() {
    health = _healthMin;
    OnHealthChanged.Raise(*this, {health});
    Die();
}

}  // namespace game
