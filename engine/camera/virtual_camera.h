#pragma once
// Virtual cameras: each computes where a camera would be (body: follow with an offset and damping,
// a tracked dolly on a path, or its own transform) and where it would look (aim: at a target, the
// follow target's rotation, or its own), then lets the extensions on its entity change the result
// after each stage. The camera brain on the real camera shows the live virtual camera of highest
// priority. Virtual cameras and the brain update in the Cameras phase, after LateUpdate.
#include <vector>

#include "engine/camera/smooth_path.h"
#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

ENGINE_ENUM(CameraBody, None, Transposer, TrackedDolly, HardLockToTarget)
ENGINE_ENUM(CameraAim, None, LookAt, SameAsFollowTarget)
// Transposer offset in world axes, or turned with the follow target's heading.
ENGINE_ENUM(CameraBindingMode, WorldSpace, LockToTargetHeading)
ENGINE_ENUM(CameraStage, Body, Aim, Finalize)

struct CameraState {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;
};

class VirtualCamera;

// Post-processes a virtual camera's state after a stage; added as a component next to it, run in
// component order. deltaTime is negative on the first update after the camera (re)activates:
// there is no previous frame to ease from.
class VirtualCameraExtension : public Component {
public:
    virtual void PostPipelineStage(VirtualCamera& vcam, CameraStage stage, CameraState& state, float deltaTime) = 0;
};

class VirtualCamera : public Component {
public:
    void Reflect(Fields& f) override;

    int priority = 10;
    Ref<Entity> follow;
    Ref<Entity> lookAt;
    float fieldOfView = 60;

    CameraBody body = CameraBody::Transposer;
    Vec3 followOffset{0, 5, -10};
    // Seconds to cover most (99 %) of the way to the body target, per world axis; 0 = rigid.
    Vec3 damping{1, 1, 1};
    CameraBindingMode bindingMode = CameraBindingMode::WorldSpace;
    Ref<SmoothPath> path;  // tracked dolly
    float pathPosition = 0;
    PathUnits positionUnits = PathUnits::PathUnits;
    Vec3 pathOffset{0, 0, 0};  // in the path's frame at the position

    CameraAim aim = CameraAim::LookAt;
    Vec3 trackedObjectOffset{0, 0, 0};  // added to the look-at target, world axes
    float aimDamping = 0;               // seconds, like `damping`

    // Enabled and in an active hierarchy.
    bool IsLive() const { return IsActiveAndEnabled(); }
    const CameraState& State() const { return state_; }
    // The body position before extensions, which damping continues from.
    const Vec3& BodyPosition() const { return bodyPosition_; }
    // Makes the next update start from here, without damping (after a teleport).
    void ForceCameraPosition(const Vec3& position, const Quat& rotation);
    // Increases with every activation, so the latest of equal priorities wins.
    long long ActivationOrder() const { return activation_; }

    // Runs the pipeline (called by the camera system); dt < 0 skips damping.
    void UpdateCameraState(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vec3 BodyTarget(const Vec3& current) const;

    CameraState state_;
    Vec3 bodyPosition_{0, 0, 0};
    Vec3 written_{0, 0, 0};
    Quat aimRotation_{1, 0, 0, 0};
    bool valid_ = false;  // bodyPosition_ / aimRotation_ hold last frame's values
    long long activation_ = 0;
    bool registered_ = false;
};

// 1 - e^(-ln(100) dt / time): the share of the remaining way covered in dt; 1 for time <= 0.
float DampFactor(float time, float dt);

}  // namespace engine
