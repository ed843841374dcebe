#pragma once
// Losing the ground, and being dead.
#include "game/player/player_settings.h"
#include "game/states/base_state.h"

namespace game {

class TouchInput;
class CameraController;

// Falling: steers while allowed, is pulled down hard, and lands running or standing.
class FallMovementState : public BaseState {
public:
    FallMovementState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                      TouchInput* touchInput, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(FallMovementState)

    void Start(const IDataProvider* dataProvider) override;  // bool payload: steering allowed
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override;

    bool IsMove() const { return _isMove; }

private:
    void OnDeadPlayer();

    engine::Ref<TouchInput> _touchInpit;
    engine::Ref<CameraController> _cameraController;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    float _clamp, _screenoffset, _speedSide, _speedForward;
    float _speedSmooothForward = 3;
    bool _isMove = true;
};

// Knocked out: after the pause the level is lost, unless she already reached the finish.
class DeadState : public BaseState {
public:
    DeadState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera, float durationDeath);
    SNACK_STATE_ID(DeadState)

    void Start(const IDataProvider* dataProvider) override;  // bool payload: died at the finish
    void Stop() override { _isComplete = false; }
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override;

private:
    float _durationDeath;
    float _timeDuration = 0;
    bool _isComplete = false;
    bool _isLost = false;  // the lose event was raised for this heroine
    bool _isFinish = false;
    engine::Ref<CameraController> _cameraController;
};

}  // namespace game
