#pragma once
// Beams. BeamMovement walks her to a beam's start and along it: she keeps tilting further to one
// side and the player drags against it; past the beam's angle she falls off, within reach of its
// end she straightens up and cannot fall. BeamRotateMovement rolls her along rotating beams, where
// swipes hop her a lane sideways.
#include <memory>

#include "game/obstacles/contracts.h"
#include "game/player/player_settings.h"
#include "game/states/base_state.h"

namespace engine {
class Rigidbody;
}

namespace game {

class TouchInput;
class CameraController;
class SurfaceSlider;
class BeamFx;

class BeamMovement : public BaseState {
public:
    // Within this of the end the tilt only decays.
    static constexpr float NEAR_END = 2;
    // Within this of the start point the walk along the beam begins.
    static constexpr float AT_START = 0.2f;

    BeamMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                 TouchInput* touchInput, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(BeamMovement)

    void Start(const IDataProvider* dataProvider) override;  // the beam's ObstaclePosition
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override;

    float AnglePlayer() const { return _anglePlayer; }
    int DirectionAngle() const { return _directionAngle; }
    bool IsStartPosition() const { return _IsStartPositoin; }
    float SpeedForward() const { return _speedForward; }

private:
    // One step of her balance; true when she has tipped off.
    bool TiltStep(bool nearEnd);

    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInput;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    engine::Ref<BeamFx> _beamFX;
    float _speedSide;
    float _speedSideAngle = 0;
    float _speedSideAngleTouch;
    float _speedForward;
    ObstaclePosition _obstaclePosition;
    bool _IsStartPositoin = false;
    float _speedSmooothForward = 10;
    int _directionAngle = 1;
    float _anglePlayer = 0;
};

class BeamRotateMovement : public BaseState {
public:
    // A hop that would end closer than this to the edge of her lanes is not taken.
    static constexpr float EDGE = 0.2f;

    BeamRotateMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                       CameraController* camera, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(BeamRotateMovement)

    void Start(const IDataProvider* dataProvider) override;
    void Stop() override;
    void LogicLateUpdate() override;
    void LogicUpdate() override;
    void FinishLogic() override {}

    // A swipe: +1 right, -1 left.
    void OnSwipe(float side);
    float TimeRotate() const { return _timeRotate; }

private:
    engine::Transform* RollingPart() const;

    std::shared_ptr<const PlayerSettings> _playerSettings;
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInput;
    engine::Ref<CameraController> _cameraController;
    float _speedForward;
    float _clampLeft, _clampRight;
    float _timeRotate = 0;
    float _speedRotate;
    float _speedSmooothForward = 10;
    engine::Quat _rollRest{1, 0, 0, 0};  // the rolling part's rotation before the roll
};

}  // namespace game
