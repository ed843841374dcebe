#pragma once
// A clamped health value with change, dead and full events. Reaching the minimum does not kill:
// death is only ever announced by Die / OnCriticalDamage / OnFullDamage.
#include "engine/core/event.h"

namespace game {

struct OnHealthEventArgs {
    float Health = 0;  // the value after the change
};

class HealthSystem {
public:
    HealthSystem(float healthMax, float healthMin, float healthStart)
        : _healthMax(healthMax), _healthMin(healthMin), health(healthStart) {}

    engine::Event<HealthSystem&, const OnHealthEventArgs&> OnHealthChanged;
    engine::Event<HealthSystem&> OnDead;
    engine::Event<HealthSystem&, const OnHealthEventArgs&> OnFullHealth;

    void Damage(float amount);
    void Heal(float amount);
    void Die() { OnDead.Raise(*this); }
    void OnCriticalDamage() { Die(); }
    void OnFullDamage();
    // Sets the value from a share of the maximum without telling anybody.
    void OnHealthUpdate(float percentHealth) { health = _healthMax * percentHealth; }

    float GetHealth() const { return health; }
    float GetMaxHealth() const { return _healthMax; }
    float GetMinHealth() const { return _healthMin; }
    float GetHealthPercent() const { return health / _healthMax; }
    // Moves the upper bound only; the current value stays as it is.
    void SeetMax(float valueMax) { _healthMax = valueMax; }

private:
    float _healthMax;
    float _healthMin;
    float health;
};

}  // namespace game
