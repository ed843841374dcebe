/*
 * Three independent components that rewrite their own entity's transform every frame, from a
 * camera position, a curve or another entity's rotation.
 */
#include "game/core/scenery/prop_motion.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LookAtCamera);
ENGINE_REGISTER_COMPONENT(Speaker);
ENGINE_REGISTER_COMPONENT(Ponytail);

void LookAtCamera::Reflect(engine::Fields& f) { f("_camera", _camera); }

void LookAtCamera::Update() {
    engine::Camera* camera = _camera ? _camera.Get() : engine::Camera::Main();
    if (camera) GetTransform().LookAt(camera->GetTransform().Position());
}

void Speaker::Reflect(engine::Fields& f) { f("anim", anim)("t", t)("period", period); }

void Speaker::Update() {
    if (t < 1) {
        // t counts pulses, not seconds: at period 0.5 a frame of 0.02 s adds 0.04. A period of 0
        // finishes the pulse in one frame instead of dividing by zero. The frame after t reaches 1
        // only resets it and leaves the scale as it was.
        t += period > 0 ? engine::Time::DeltaTime() / period : 1;
        GetTransform().SetLocalScale(engine::Vec3{1, 1, 1} * (anim.Evaluate(t) + 1));
    } else {
        t = 0;
    }
}

void Ponytail::Reflect(engine::Fields& f) { f("haer2", haer2); }

void Ponytail::Update() {
    // Copies the local angles and adds 20 degrees on x, so a head at 10 gives 30.
    if (engine::Entity* head = haer2.Get())
        GetTransform().SetLocalEulerAngles(head->GetTransform().LocalEulerAngles() + engine::Vec3{20, 0, 0});
}

}  // namespace game
