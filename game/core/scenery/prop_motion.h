#pragma once
// Small per-object motions of props: a sign that always faces the camera, a speaker that pulses,
// a ponytail that follows the head it hangs from.
#include "engine/content/curve.h"
#include "engine/core/component.h"

namespace engine {
class Camera;
}

namespace game {

class LookAtCamera : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::Ref<engine::Camera> _camera;  // the main camera when not set

protected:
    void Update() override;
};

class Speaker : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::AnimationCurve anim;  // scale added over one pulse (0..1)
    float t = 0;
    float period = 0.5f;  // seconds per pulse

protected:
    void Update() override;
};

class Ponytail : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::Ref<engine::Entity> haer2;  // the transform whose rotation it follows

protected:
    void Update() override;
};

}  // namespace game
