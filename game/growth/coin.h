#pragma once
// A coin on the track: one coin for the balance, a sparkle, and a health amount for the heroine
// (usually 0, which still makes her bounce).
#include "engine/core/component.h"
#include "game/growth/subjects.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class Coin : public engine::Component, public ISubjects {
public:
    void Reflect(engine::Fields& f) override;

    int TakeSubject() override;
    EatType GetEatType() const override { return _eatType; }
    void SetEatType(EatType type) override { _eatType = type; }
    int Health() const { return _health; }
    bool IsTaken() const { return _isTaken; }

private:
    engine::Routine Hide();

    int _health = 0;
    EatType _eatType = EatType::Coin;
    engine::Ref<engine::Entity> coin;
    engine::Ref<engine::ParticleSystem> coin_FX;
    bool _isTaken = false;
};

}  // namespace game
