/*
 * Implements the strategies that turn the player's root. Each takes the step's offset and a
 * direction, but they read them differently: RotateForward uses the offset and ignores the
 * direction, while the idle, finish and slerp variants use only the direction, as a forward
 * vector, as Euler angles or as an axis to align. All of them return quietly or skip the turn when
 * the entity is gone.
 */
#include "game/states/rotate_forward.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/player/camera_controller.h"
#include "game/player/surface_slider.h"

namespace game {

namespace {
// The strategies keep a Ref to the entity instead of a transform pointer, so they can notice when
// it has gone; a null transform simply gives a null entity.
engine::Entity* EntityOf(engine::Transform* t) { return t ? &t->GetEntity() : nullptr; }

// Keeps her from ever looking more than a little to the side.
void SetClampedForward(engine::Transform& t, engine::Vec3 forward) {
    // Only the sideways part is limited. A forward of (0.8, 0, 0.6), about 53 degrees to the side,
    // becomes (0.3, 0, 0.6), about 27 degrees.
    forward.x = engine::Math::Clamp(forward.x, -0.3f, 0.3f);
    if (glm::length(forward) > 0) t.SetForward(forward);
}
}  // namespace

RotateForward::RotateForward(engine::Transform* rotateTransform, float speedSmooothForward)
    : _rotateTransform(EntityOf(rotateTransform)), _speedSmooothForward(speedSmooothForward) {}

void RotateForward::ToRotateMovingForward(engine::Vec3 offset, engine::Vec3) {
    engine::Entity* e = _rotateTransform.Get();
    if (!e) return;
    engine::Transform& t = e->GetTransform();
    _pos = t.Position();
    const engine::Vec3 d = _pos - _posOld;
    // The heading points from the trailing point to her position: 0 degrees is +z and 90 is +x. A
    // difference of (-1, 0, 1) gives -45, which the next step turns into 315.
    float heading = std::atan2(d.x, d.z) * engine::Math::Rad2Deg;
    if (heading < 0) heading += 360;
    t.SetEulerAngles({0, heading, t.EulerAngles().z});
    // Moves the trailing point part of the way to her position plus the offset. At a speed of 1.1
    // and a frame of 0.02 s it covers 2.2 percent of the gap; the clamp keeps a long frame from
    // carrying it past the goal.
    _posOld += (offset + _pos - _posOld) * engine::Math::Clamp01(engine::Time::DeltaTime() * _speedSmooothForward);
    // Reads the forward back after the angles are set, so the limit applies to the heading just
    // computed.
    SetClampedForward(t, t.Forward());
}

RotateForwardTreadmill::RotateForwardTreadmill(engine::Transform* rotateTransform, CameraController* camera,
                                               engine::Rigidbody* rigidbody)
    : RotateForward(rotateTransform, 1.1f), _camera(camera), _rigidbody(rigidbody) {}

void RotateForwardTreadmill::ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) {
    // Any direction other than exact zero counts as steering and gets the ordinary trailing turn.
    if (direction != engine::Vec3{0, 0, 0}) {
        RotateForward::ToRotateMovingForward(offset, direction);
        return;
    }
    if (auto* camera = _camera.Get()) camera->SwitchState(PlayerStates::PhysicsMovement);
    _pos = {0, 0, 0};
    if (engine::Entity* e = _rotateTransform.Get()) {
        engine::Transform& t = e->GetTransform();
        const float k = engine::Math::Clamp01(engine::Time::DeltaTime() * 1.1f);
        const engine::Vec3 f = engine::Math::Lerp(t.Forward(), engine::Math::Forward, k);
        if (glm::length(f) > 0) t.SetForward(f);
    }
    // Brings the trailing point to the body while she does not steer. Without this, the next
    // steered turn would measure its heading from a point left far behind.
    if (auto* body = _rigidbody.Get()) _posOld = body->Position();
}

RotateForwardIdle::RotateForwardIdle(engine::Transform* rotateTransform, float speedSmooothForward)
    : _rotateTransform(EntityOf(rotateTransform)), _speedSmooothForward(speedSmooothForward) {}

void RotateForwardIdle::ToRotateMovingForward(engine::Vec3, engine::Vec3 direction) {
    engine::Entity* e = _rotateTransform.Get();
    if (!e) return;
    engine::Transform& t = e->GetTransform();
    const float k = engine::Math::Clamp01(engine::Time::DeltaTime() * _speedSmooothForward);
    const engine::Vec3 current = t.Forward();
    // The plain blend works unless the two are almost opposite. In that case, with k at 0.1, she
    // is turned 18 degrees about the up axis; the dot product is then about -0.95 and the next
    // call blends again.
    engine::Vec3 f = engine::Math::Lerp(current, direction, k);
    // Straight behind her the eased vector never leaves the line she faces: she turns about the up
    // axis instead (facing the camera at the finish).
    if (glm::dot(current, engine::Math::Normalized(direction)) < -0.999f)
        f = engine::Math::AngleAxis(180 * k, engine::Math::Up) * current;
    if (glm::length(f) > 0) t.SetForward(f);
}

RotateForwardFinish::RotateForwardFinish(engine::Transform* rotateTransform, float speedSmooothForward)
    : _rotateTransform(EntityOf(rotateTransform)), _speedSmooothForward(speedSmooothForward) {}

void RotateForwardFinish::ToRotateMovingForward(engine::Vec3, engine::Vec3 direction) {
    engine::Entity* e = _rotateTransform.Get();
    if (!e) return;
    engine::Transform& t = e->GetTransform();
    const float k = engine::Math::Clamp01(engine::Time::FixedDeltaTime() * _speedSmooothForward);
    // Blends each angle as a plain number, not as a rotation: going from 90 to 180 with k at 0.25
    // gives 112.5.
    t.SetLocalEulerAngles(engine::Math::Lerp(t.LocalEulerAngles(), direction, k));
}

RotateSlerp::RotateSlerp(SurfaceSlider* surfaceSlider, engine::Transform* rotateTransform, float speedSmooothForward)
    : _surfaceSlider(surfaceSlider), _rotateTransform(EntityOf(rotateTransform)), _speedSmooothForward(speedSmooothForward) {}

void RotateSlerp::ToRotateMovingForward(engine::Vec3, engine::Vec3 direction) {
    engine::Entity* e = _rotateTransform.Get();
    SurfaceSlider* slider = _surfaceSlider.Get();
    // A zero normal means there is no surface to align to, so the rotation is left alone.
    if (!e || !slider || glm::length(slider->Normal()) == 0) return;
    engine::Transform& t = e->GetTransform();
    // The turn that carries the direction onto the normal is multiplied from the left, so it acts
    // in world axes on top of the current rotation.
    const engine::Quat target = engine::Math::FromToRotation(direction, slider->Normal()) * t.Rotation();
    t.SetRotation(engine::Math::Slerp(t.Rotation(), target, _speedSmooothForward * engine::Time::DeltaTime()));
}

}  // namespace game
