/*
 * Computes one camera pose per update: a damped body position, then an aim taken from that
 * position, with extensions called after each stage and once more at the end. Results go into
 * state_, which CameraBrain reads, while bodyPosition_ and aimRotation_ carry the damping from one
 * update to the next. Enabling registers the camera with CameraSystem, which drives
 * UpdateCameraState, and invalidates the carried values so that the first update snaps.
 */
#include "engine/camera/virtual_camera.h"

#include <cmath>

#include "engine/camera/camera_brain.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(VirtualCamera);

float DampFactor(float time, float dt) {
    if (time <= 0 || dt < 0) return 1;
    // The exponential makes the result independent of the step size for a still target: with time
    // 1, a 0.5 s step leaves 10 % of the way and a second one 1 %, as a single 1 s step does.
    return 1 - std::exp(-4.6051702f * dt / time);
}

void VirtualCamera::Reflect(Fields& f) {
    f("priority", priority)("follow", follow)("lookAt", lookAt)("fieldOfView", fieldOfView)("body", body)(
        "followOffset", followOffset)("damping", damping)("bindingMode", bindingMode)("path", path)(
        "pathPosition", pathPosition)("positionUnits", positionUnits)("pathOffset", pathOffset)("aim", aim)(
        "trackedObjectOffset", trackedObjectOffset)("aimDamping", aimDamping);
}

void VirtualCamera::OnEnable() {
    static long long activations = 0;
    activation_ = ++activations;
    valid_ = false;
    if (auto* s = World::Get().GetSystem<CameraSystem>()) {
        s->Add(this);
        registered_ = true;
    }
}

void VirtualCamera::OnDisable() {
    if (registered_)
        if (auto* w = World::Current())
            if (auto* s = w->GetSystem<CameraSystem>()) s->Remove(this);
    registered_ = false;
}

void VirtualCamera::ForceCameraPosition(const Vec3& position, const Quat& rotation) {
    GetTransform().SetPositionAndRotation(position, rotation);
    bodyPosition_ = written_ = position;
    aimRotation_ = rotation;
    valid_ = true;
}

Vec3 VirtualCamera::BodyTarget(const Vec3& current) const {
    switch (body) {
        case CameraBody::None: return GetTransform().Position();
        case CameraBody::Transposer: {
            if (!follow) return current;
            Vec3 offset = followOffset;
            if (bindingMode == CameraBindingMode::LockToTargetHeading) {
                Vec3 fwd = follow->GetTransform().Forward();
                // Dropping y keeps only the heading, so a target that pitches does not swing the
                // offset up or down.
                offset = Math::LookRotation(Vec3(fwd.x, 0, fwd.z)) * offset;
            }
            return follow->GetTransform().Position() + offset;
        }
        case CameraBody::TrackedDolly: {
            if (!path) return current;
            // ToPathUnits hands path units back unchanged, so the wrap or clamp has to come first.
            float p = path->ToPathUnits(path->Standardize(pathPosition, positionUnits), positionUnits);
            return path->EvaluatePosition(p) + path->EvaluateOrientation(p) * pathOffset;
        }
        case CameraBody::HardLockToTarget: return follow ? follow->GetTransform().Position() : current;
    }
    return current;
}

void VirtualCamera::UpdateCameraState(float dt) {
    Transform& t = GetTransform();
    // Somebody moved the camera since the last update: continue from there.
    if (!valid_ || glm::length(t.Position() - written_) > 1e-3f) {
        bodyPosition_ = t.Position();
        aimRotation_ = t.Rotation();
        // Only a fresh activation snaps; a camera that was merely moved keeps dt and eases on from
        // its new place.
        if (!valid_) dt = -1;
        valid_ = true;
    }
    std::vector<VirtualCameraExtension*> extensions;
    GetEntity().GetComponents(extensions);
    auto run = [&](CameraStage stage) {
        for (auto* e : extensions)
            if (e->IsActiveAndEnabled()) e->PostPipelineStage(*this, stage, state_, dt);
    };

    state_.fieldOfView = fieldOfView;
    Vec3 target = BodyTarget(bodyPosition_);
    Vec3 pos = bodyPosition_;
    if (body == CameraBody::None || body == CameraBody::HardLockToTarget) pos = target;
    else
        for (int a = 0; a < 3; ++a) pos[a] += (target[a] - pos[a]) * DampFactor(damping[a], dt);
    state_.position = pos;
    state_.rotation = aimRotation_;
    run(CameraStage::Body);
    // Taken after the Body extensions, so their shift feeds the next update's damping, whereas Aim
    // and Finalize changes stay in state_.
    bodyPosition_ = state_.position;

    Quat rot = aimRotation_;
    if (aim == CameraAim::None) {
        rot = t.Rotation();
    } else if (aim == CameraAim::LookAt && lookAt) {
        Vec3 dir = lookAt->GetTransform().Position() + trackedObjectOffset - state_.position;
        // A target at the camera's own position gives no direction, so the last aim is kept.
        if (glm::length(dir) > 1e-5f) rot = Math::Slerp(aimRotation_, Math::LookRotation(dir), DampFactor(aimDamping, dt));
    } else if (aim == CameraAim::SameAsFollowTarget && follow) {
        rot = Math::Slerp(aimRotation_, follow->GetTransform().Rotation(), DampFactor(aimDamping, dt));
    }
    aimRotation_ = rot;
    state_.rotation = rot;
    run(CameraStage::Aim);
    run(CameraStage::Finalize);

    // The transform carries the raw body and aim result, so extensions do not pile up frame after frame.
    if (body != CameraBody::None) t.SetPosition(bodyPosition_);
    if (aim != CameraAim::None) t.SetRotation(aimRotation_);
    // Read back rather than copied from bodyPosition_, since with body None the transform was not
    // set here and the two can differ.
    written_ = t.Position();
}

}  // namespace engine
