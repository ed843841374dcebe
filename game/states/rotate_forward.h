#pragma once
// Facing strategies: how a state turns the heroine's root toward where she goes.
#include "engine/core/entity.h"
#include "engine/core/math.h"

namespace engine {
class Rigidbody;
}

namespace game {

class SurfaceSlider;
class CameraController;

class IRotateForward {
public:
    virtual ~IRotateForward() = default;
    virtual void ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) = 0;
    virtual void SetPositionOld(engine::Vec3 posOld) = 0;
};

// Heads toward a trailing point that lags behind her, so turns are smooth.
class RotateForward : public IRotateForward {
public:
    explicit RotateForward(engine::Transform* rotateTransform, float speedSmooothForward = 1.1f);
    void ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) override;
    void SetPositionOld(engine::Vec3 posOld) override { _posOld = posOld; }

protected:
    engine::Vec3 _pos{0, 0, 0};
    engine::Vec3 _posOld{0, 0, 0};
    engine::Ref<engine::Entity> _rotateTransform;
    float _speedSmooothForward;
};

// On a treadmill: straightens up and recentres the camera while she does not steer.
class RotateForwardTreadmill : public RotateForward {
public:
    RotateForwardTreadmill(engine::Transform* rotateTransform, CameraController* camera, engine::Rigidbody* rigidbody);
    void ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) override;

private:
    engine::Ref<CameraController> _camera;
    engine::Ref<engine::Rigidbody> _rigidbody;
};

// Eases the forward vector toward the given direction.
class RotateForwardIdle : public IRotateForward {
public:
    RotateForwardIdle(engine::Transform* rotateTransform, float speedSmooothForward);
    void ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) override;
    void SetPositionOld(engine::Vec3 posOld) override { _posOld = posOld; }

private:
    engine::Vec3 _posOld{0, 0, 0};
    engine::Ref<engine::Entity> _rotateTransform;
    float _speedSmooothForward;
};

// Eases the local Euler angles toward `direction` read as Euler angles (fixed-step rate).
class RotateForwardFinish : public IRotateForward {
public:
    RotateForwardFinish(engine::Transform* rotateTransform, float speedSmooothForward);
    void ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) override;
    void SetPositionOld(engine::Vec3 posOld) override { _posOld = posOld; }

private:
    engine::Vec3 _pos{0, 0, 0};
    engine::Vec3 _posOld{0, 0, 0};
    engine::Ref<engine::Entity> _rotateTransform;
    float _speedSmooothForward;
};

// Turns so that `direction` lines up with the surface normal.
class RotateSlerp : public IRotateForward {
public:
    RotateSlerp(SurfaceSlider* surfaceSlider, engine::Transform* rotateTransform, float speedSmooothForward);
    void ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction) override;
    void SetPositionOld(engine::Vec3 posOld) override { _posOld = posOld; }

private:
    engine::Vec3 _posOld{0, 0, 0};
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Entity> _rotateTransform;
    float _speedSmooothForward;
};

}  // namespace game
