#pragma once
// Movement strategies: how a state turns a running direction and two speeds into one physics-step
// move of the heroine's body. The move sets the body's velocity for the coming step (the solver
// then stops her at solid geometry); CurrentOffset is the step the state asked for.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/obstacles/contracts.h"

namespace engine {
class Rigidbody;
}

namespace game {

class SurfaceSlider;
class TouchInput;
class PlayerSettings;

class IMovement {
public:
    virtual ~IMovement() = default;
    // The offset applied by the latest call.
    virtual engine::Vec3 CurrentOffset() const = 0;
    virtual void Movement(engine::Vec3 direction, float speedForward, float speedSide) = 0;
};

// Moves the body by `offset` this physics step. It moves by velocity, so that the solver stops her
// at solid geometry and gravity keeps acting on her. Sideways and forward she covers the step's offset exactly. Vertically the road
// decides: on a slope she rides along its surface (a push into a slope would come back out of it
// as extra forward speed), and she never falls or rises slower than she already does; on flat road
// and in the air gravity alone moves her up and down.
void MoveBodyBy(engine::Rigidbody* body, SurfaceSlider* slider, engine::Vec3 offset);

// How much of a sideways step of `dx` the body can take before solid geometry (a step longer than
// half her width could carry her through a wall or post the solver would then push her past).
float SideStepRoom(const engine::Rigidbody& body, float dx);

// Keeps the body's x within left..right by the end of this physics step, by limiting its sideways
// velocity (one already outside is brought back within the step).
void ClampBodyX(engine::Rigidbody* body, float left, float right);

// Ends the body's sideways and forward motion and keeps what it does vertically.
void StopHorizontally(engine::Rigidbody* body);

// Steering factor of a drag: 0.5 right at touch-down, rising to 1 once the finger is
// `screenShare` x screen width pixels to either side of where the touch began.
float SteeringFactor(float startDeltaX, float screenShare, float screenWidthPixels);

// Follows the surface, steers by the finger's movement, and climbs faster.
class MovePhysics : public IMovement {
public:
    MovePhysics(SurfaceSlider* surfaceSlider, TouchInput* touchInput, engine::Rigidbody* rigidbody,
                const PlayerSettings& playerSettings);
    engine::Vec3 CurrentOffset() const override { return _currentOffset; }
    void Movement(engine::Vec3 direction, float speedForward, float speedSide) override;
    float MultiplayForward() const { return _multiplayForward; }

protected:
    // Downhill: the vertical step becomes SpeedForwardDown. Uphill: the forward factor is raised.
    virtual engine::Vec3 ModifierDirection(engine::Vec3 projected);

    float _multiplayForward = 1;
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<TouchInput> _touchInput;
    engine::Ref<engine::Rigidbody> _rigidbody;
    const PlayerSettings& _playerSettings;
    engine::Vec3 _direction{0, 0, 0};
    engine::Vec3 _currentOffset{0, 0, 0};
};

// On a treadmill she drifts back while she does not steer.
class MoveTreadmill : public MovePhysics {
public:
    using MovePhysics::MovePhysics;

protected:
    engine::Vec3 ModifierDirection(engine::Vec3 projected) override;
};

// Straight toward a point (beam approach, wall punch): no steering, no slope rules.
class MovePoint : public IMovement {
public:
    MovePoint(SurfaceSlider* surfaceSlider, engine::Rigidbody* rigidbody);
    engine::Vec3 CurrentOffset() const override { return _currentOffset; }
    void Movement(engine::Vec3 direction, float speedForward, float speedSide) override;

private:
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Vec3 _currentOffset{0, 0, 0};
};

// Along a beam: forward by the running direction, sideways only back toward the beam's line (the
// unit vector to its start point), never up or down.
class MoveBeam : public IMovement {
public:
    MoveBeam(SurfaceSlider* surfaceSlider, engine::Rigidbody* rigidbody, const ObstaclePosition& obstaclePosition);
    engine::Vec3 CurrentOffset() const override { return _currentOffset; }
    void Movement(engine::Vec3 direction, float speedForward, float speedSide) override;

private:
    engine::Vec3 _currentOffset{0, 0, 0};
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    float _multiplayForward = 1;
    ObstaclePosition _obstaclePosition;
};

// The finish run: straight ahead along the surface, drifting back to the centre line; the finger
// does not steer.
class MoveFinish : public IMovement {
public:
    MoveFinish(SurfaceSlider* surfaceSlider, engine::Rigidbody* rigidbody, const PlayerSettings& playerSettings);
    engine::Vec3 CurrentOffset() const override { return _currentOffset; }
    // The side speed is the settings' SpeedSide whatever `speedSide` says.
    void Movement(engine::Vec3 direction, float speedForward, float speedSide) override;

    // Within this of the centre line she no longer drifts toward it.
    static constexpr float CENTRE_DEAD_ZONE = 0.05f;

private:
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    const PlayerSettings& _playerSettings;
    float _multiplayForward = 1;
    engine::Vec3 _currentOffset{0, 0, 0};
};

}  // namespace game
