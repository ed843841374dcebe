#pragma once
// Bystanders beside the track: static figures sway a little, animated ones play their "Play" state
// from a random point so that a crowd never moves in step.
#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace game {

class PedastrianStatic : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    float speedFloat = 2;
    float timeOffset = 0;  // radians, chosen at start

protected:
    void Start() override;
    void Update() override;
};

class PedastrianAnimated : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::Ref<engine::Animator> animator;

protected:
    void Start() override;
};

}  // namespace game
