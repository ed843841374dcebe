#include "game/core/scenery/smooth_fixed_update.h"

#include <algorithm>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SmoothFixedUpdate);

void SmoothFixedUpdate::Reflect(engine::Fields& f) {
    f("rb", rb)("fixed_position", fixed_position)("velocity", velocity);
}

void SmoothFixedUpdate::Start() {
    if (!rb)
        if (engine::Transform* parent = GetTransform().Parent()) rb = parent->GetEntity().GetComponentInParent<engine::Rigidbody>();
}

void SmoothFixedUpdate::OnEnable() {
    _restLocal = GetTransform().LocalPosition();
    _sampled = false;
    StartRoutine(SampleSteps());
    StartRoutine(RestoreAfterDrawing());
}

void SmoothFixedUpdate::OnDisable() {
    // Back where the body carries it.
    GetTransform().SetLocalPosition(_restLocal);
}

// Resumed right after each physics step (component fixed updates run before the step).
engine::Routine SmoothFixedUpdate::SampleSteps() {
    for (;;) {
        co_await engine::NextFixedStep{};
        Sample();
    }
}

engine::Routine SmoothFixedUpdate::RestoreAfterDrawing() {
    for (;;) {
        co_await engine::EndOfFrame{};
        GetTransform().SetLocalPosition(_restLocal);
    }
}

engine::Vec3 SmoothFixedUpdate::RestPosition() const {
    const engine::Transform* parent = GetTransform().Parent();
    return parent ? parent->TransformPoint(_restLocal) : _restLocal;
}

void SmoothFixedUpdate::Sample() {
    if (!rb) return;
    const engine::Vec3 now = RestPosition();
    const float t = engine::Time::FixedTime();
    if (_sampled && t > _fixedTime) {
        // Measured, not the body's own velocity: movement states also place the body directly.
        const engine::Vec3 moved = now - fixed_position;
        velocity = glm::dot(moved, moved) < MAX_STEP * MAX_STEP ? moved / (t - _fixedTime) : engine::Vec3{0, 0, 0};
    } else {
        velocity = {0, 0, 0};
    }
    fixed_position = now;
    _fixedTime = t;
    _sampled = true;
}

void SmoothFixedUpdate::LateUpdate() {
    if (!rb || !_sampled) return;
    // Never further than one step ahead: after a frame too long for all its steps the body is
    // behind the clock, and guessing past a step would overshoot.
    const float ahead = std::clamp(engine::Time::TimeSinceStart() - _fixedTime, 0.0f, engine::Time::FixedDeltaTime());
    _drawn = fixed_position + velocity * ahead;
    GetTransform().SetPosition(_drawn);
}

}  // namespace game
