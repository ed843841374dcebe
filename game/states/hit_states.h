#pragma once
// Being hit: knocked down (and standing up again, or dying), and punching through a wall.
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

// Knocked down: after the hit's delay she is thrown against the push direction for a moment, then
// stands up and runs on; a fatal hit kills her once the throw is over.
class StandUpState : public BaseState {
public:
    StandUpState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                 TouchInput* touchInput, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(StandUpState)

    void Start(const IDataProvider* dataProvider) override;  // EnemyFightByPlayer payload
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override {}

    bool IsFall() const { return _isFall; }
    bool IsFallPunch() const { return _isFallPunch; }
    bool IsDeath() const { return _isDeath; }
    AnimationState HitAnimation() const { return _animationStateHit; }
    AnimationState StandAnimation() const { return _animationStateStand; }

private:
    void Hit(TypeFightAss side);
    void RunOrIdle();

    bool _isFall = false;
    bool _isFallPunch = false;
    bool _isDeath = false;
    float _lastPunchTime = 0;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInput;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    engine::Ref<CameraController> _cameraController;
    AnimationState _animationStateHit = AnimationState::HitFall;
    AnimationState _animationStateStand = AnimationState::StandUp;
    engine::Vec3 _directionPunch{0, 0, 0};
    // Lets a scheduled hit find out that the state is gone.
    std::shared_ptr<StandUpState*> _self = std::make_shared<StandUpState*>(this);
};

// Walks through a wall to its far side; the wall's cost is taken a moment after the punch.
class WallPunchState : public BaseState {
public:
    WallPunchState(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                   std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(WallPunchState)

    void Start(const IDataProvider* dataProvider) override;  // InfoWall payload
    void Stop() override { _isDamage = false; }
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override;

    engine::Vec3 EndPosition() const { return _endPosition; }
    bool IsDamagePaid() const { return _isDamage; }

    // Closer than this to the end point (across the ground) she has passed the wall.
    static constexpr float ARRIVED = 0.8f;

private:
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInput;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    InfoWall _infoWall;
    engine::Vec3 _endPosition{0, 0, 0};
    float _speedSmooothForward = 3;
    float _durationDamage = 0.3f;
    float _timeDamage = 0;
    bool _isDamage = false;
};

}  // namespace game
