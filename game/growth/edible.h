#pragma once
// Food on the track. When the heroine runs through it, it plays its eat effect on her, hides itself
// and hands her its signed health amount (negative for diet food).
#include <memory>

#include "engine/content/curve.h"
#include "engine/content/template.h"
#include "engine/core/component.h"
#include "game/core/vibration_config.h"
#include "game/growth/subjects.h"

namespace engine {
class Collider;
}

namespace game {

class Edible : public engine::Component, public ISubjects {
public:
    void Reflect(engine::Fields& f) override;

    int TakeSubject() override;
    EatType GetEatType() const override { return _eatType; }
    void SetEatType(EatType type) override { _eatType = type; }
    int Health() const { return _health; }
    void SetHealth(int health) { _health = health; }

protected:
    void Start() override;

private:
    engine::Routine Hide();
    engine::Routine ReleaseEffect(engine::Ref<engine::Entity> effect);

    engine::Gradient _gradient;
    int _health = 0;
    float offsetYEat = 0;
    EatType _eatType = EatType::None;
    std::shared_ptr<const VibrationConfig> _vibrationConfig;
    engine::Ref<engine::Entity> burger;
    std::shared_ptr<const engine::Template> eat_FX;
    engine::Ref<engine::Collider> _collider;
};

}  // namespace game
