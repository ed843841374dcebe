#pragma once
// One-line helpers props carry for the engine: extra gravity on a body, a body that rests until
// touched, an object that outlives scene loads.
#include "engine/core/component.h"

namespace engine {
class Rigidbody;
}

namespace game {

// Adds the world's gravity times `_upGravity` on top of the gravity the body already has.
class PhysicsGravity : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    float _upGravity = 1;
    engine::Ref<engine::Rigidbody> _rigidbody;  // its own, taken at creation

protected:
    void Awake() override;
    void FixedUpdate() override;
};

class RB_Sleep : public engine::Component {
protected:
    void Start() override;
};

class DontDestroy : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace game
