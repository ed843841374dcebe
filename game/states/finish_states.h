#pragma once
// The end of a level and bumps with rivals: the finish run (slowed while the player pumps her up by
// tapping), standing at the finish and dancing, and a bump with a rival girl on the track or on the
// finish run.
#include <memory>

#include "engine/content/enum.h"
#include "engine/core/object.h"
#include "game/obstacles/contracts.h"
#include "game/player/player_events.h"
#include "game/player/player_settings.h"
#include "game/states/base_state.h"
#include "game/states/physics_jump_curve.h"

namespace engine {
class Rigidbody;
}

namespace game {

class TouchInput;
class SurfaceSlider;
class CameraController;

ENGINE_ENUM(AnimationNames, Jiggle_Running = 0)

// Entered with a share of the finish speed (the slow-down trigger), or without one (full speed,
// after a bump on the finish run). A share below 1 opens the tap phase; a bonus tap brings her
// back to full speed.
class MovementFinish : public BaseState {
public:
    MovementFinish(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                   CameraController* camera, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(MovementFinish)

    void Start(const IDataProvider* dataProvider) override;  // float payload: the share
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override;

    float CurrentForwardSpeed() const { return currentForwardSpeed; }
    // What the finish run's speed is, as a share of the full finish speed.
    float SpeedShare() const;

private:
    void OnFinishBonusTap();
    void OnAlternativeFinish(const FinishMoveArgs& e);
    void OnDeadPlayer();
    // Eases currentForwardSpeed to `target` over `duration` seconds of frame time (0: at once).
    void SpeedTo(float target, float duration);
    void SetRunWin(float value) const;

    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInpit;
    engine::Ref<CameraController> _cameraController;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    float _speedSmooothForward = 3;
    float currentForwardSpeed = 0;
    float timeCorutine = 0;
    // The running speed change: from, to, over.
    float _speedFrom = 0, _speedTarget = 0, _speedDuration = 0;
    bool _speedChanging = false;
};

// The jump at the end of the finish run onto the final target: she flies over the record's landing
// points turning to face the camera, takes a rival's punch on each one but the last and ends idle.
// The tap phase is over once she jumps.
class PhysicsJumpCurveFinish : public PhysicsJumpCurve {
public:
    PhysicsJumpCurveFinish(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                           CameraController* cameraController, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(PhysicsJumpCurveFinish)

    void Start(const IDataProvider* dataProvider) override;  // ObstaclePosition payload
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;

    bool IsStartJump() const { return isStartJump; }

protected:
    void Step(float p) override;
    void Land() override;

private:
    // Fires "Play" on the animator of what lies below her (a trampoline bounces).
    void PlayBelow();

    bool isStartJump = false;
    float timeDurationStart = 0;
};

// Standing at the end of the finish run, facing the camera and dancing.
class FinishState : public BaseState {
public:
    FinishState(PlayerHandler* player, IPlayerStateSwitcher* switcher);
    SNACK_STATE_ID(FinishState)

    void Start(const IDataProvider* dataProvider) override;
    void Stop() override {}
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override {}

private:
    engine::Ref<engine::Rigidbody> _rigidbody;
    float _speedSmooothForward = 5;
    float durationWin = 3;
    float timeWin = 0;
    bool isWin = false;
};

// A bump with a rival girl. A fatal one throws her back and kills her; otherwise she bumps past and
// runs on (or, on the finish run, goes back to it at full speed).
class FightEnemyState : public BaseState {
public:
    static constexpr float DURATION_PLAY_LOSE = 0.6f;
    static constexpr float DURATION_PLAY_ANIM = 0.3f;
    static constexpr float DURATION_PLAY_ANIM_FIGHT = 0;

    FightEnemyState(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                    std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(FightEnemyState)

    // EnemyFightByPlayer and bool (the bump began while running or standing up).
    void Start(const IDataProvider* dataProvider) override;
    void Stop() override { _running.Clear(); }
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override {}

    bool IsDead() const { return _isDead; }
    bool IsRun() const { return _isRun; }

private:
    void OnDeadPlayer();
    void PlayBump();

    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInput;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    EnemyFightByPlayer _enemyFightByPlayer;
    float _timeAnim = 0, _timeMove = 0, _lastPunchTime = 0;
    float _durationAnima = 0.3f;
    float _durationStopMove = 0.03f;
    bool _isDead = false;
    bool _isRun = false;
    // Lets a scheduled animation or death find out that the state is gone.
    std::shared_ptr<FightEnemyState*> _self = std::make_shared<FightEnemyState*>(this);
};

}  // namespace game
