/*
 * Handles the heroine being knocked down and punching through a wall. A knock-down begins with a
 * scheduled hit, throws her for a set time and then either kills her or lets her stand up. A wall
 * punch moves her to a point given by the wall, with a camera shake and perhaps damage on the way.
 * Both go on to running if the player is steering and to idle if not. LogicUpdate picks the phase
 * by comparing the clock with a stored time, so a phase's flag and its timestamp have to change
 * together.
 */
#include "game/states/hit_states.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/core/scheduling.h"
#include "game/core/utils.h"
#include "game/core/vibration_config.h"
#include "game/player/camera_controller.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/states/fall_states.h"
#include "game/states/idle_state.h"
#include "game/states/physics_movement.h"

namespace game {

ENGINE_REGISTER_KIND_WITH(BaseState, StandUpState, [](const StateSetup& s) {
    return std::make_unique<StandUpState>(s.player, s.switcher, s.camera, s.touchInput, s.settings);
});
ENGINE_REGISTER_KIND_WITH(BaseState, WallPunchState, [](const StateSetup& s) {
    return std::make_unique<WallPunchState>(s.player, s.switcher, s.touchInput, s.settings);
});

namespace {
// A missing touch input counts as no steering, so she ends up idle instead of running.
engine::Vec3 Direction(const engine::Ref<TouchInput>& touch) {
    return touch ? touch->GetDirection() : engine::Vec3{0, 0, 0};
}
}  // namespace

StandUpState::StandUpState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                           TouchInput* touchInput, std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInput(touchInput),
      _playerSettings(std::move(playerSettings)),
      _cameraController(camera) {}

void StandUpState::Start(const IDataProvider* dataProvider) {
    // Chosen anew on each entry; otherwise a fall on her front would carry over to a later hit
    // from the other side.
    _animationStateHit = AnimationState::HitFall;
    _animationStateStand = AnimationState::StandUp;
    float delay = 0;
    TypeFightAss side = TypeFightAss::None;
    if (dataProvider) {
        const EnemyFightByPlayer hit = dataProvider->GetData<EnemyFightByPlayer>();
        _directionPunch = hit.DirectionPlayer;
        _isDeath = hit.IsDeath;
        delay = hit.TimeDuration;
        side = hit.TypeFightAss;
        // Pushed backward, the throw sends her forward: she falls on her front.
        if (_directionPunch.z < 0) {
            _animationStateHit = AnimationState::FallFront;
            _animationStateStand = AnimationState::FallFrontStandUp;
        }
    }
    // The hit lands on the next frame at the earliest, even after a Stop (as a knock-down should).
    std::weak_ptr<StandUpState*> self = _self;
    FunctionTimer::Create(
        [self, side] {
            if (auto alive = self.lock()) (*alive)->Hit(side);
        },
        delay, "StandUpState");
    if (_isDeath)
        if (auto* camera = _cameraController.Get()) camera->SwitchState(PlayerStates::DeadFallState);
}

// Starts the throw. Until this has run, LogicUpdate only turns her and holds her still. Only the
// Well side costs the well's damage; the others, None included, cost a girl's punch.
void StandUpState::Hit(TypeFightAss side) {
    PlayAnimation(_animationStateHit);
    _isFallPunch = true;
    _lastPunchTime = engine::Time::TimeSinceStart();
    if (PlayerHandler* player = Player())
        player->DamagePlayer(side == TypeFightAss::Well ? _playerSettings->DamagePunchWell()
                                                         : _playerSettings->DamagePunchGirl());
    _isFall = true;
}

void StandUpState::Stop() {
    _isFall = false;
    _isFallPunch = false;
}

void StandUpState::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    engine::Rigidbody* body = _rigidbody.Get();
    if (engine::Transform* root = player->RootPlayer()) {
        // Making z positive keeps her looking down the run whichever way she was hit: a punch
        // direction of (0.3, 0, -1) gives a target of (0.3, 0, 1).
        const engine::Vec3 target{_directionPunch.x, _directionPunch.y, std::fabs(_directionPunch.z)};
        const float t = engine::Math::Clamp01(engine::Time::DeltaTime() * 10);
        const engine::Vec3 forward = engine::Math::Lerp(root->Forward(), target, t);
        if (glm::length(forward) > 1e-4f) root->SetForward(forward);
    }
    StopHorizontally(body);
    if (!_isFall) return;

    const float now = engine::Time::TimeSinceStart();
    if (_isFallPunch) {
        if (now - _lastPunchTime < _playerSettings->DurationPunchTime()) {
            if (body) {
                // The throw goes against the punch direction: (0.2, 0, -1) with a force of 5 gives
                // a push of (-1, 0, 5). It has to follow StopHorizontally above, which would
                // otherwise cancel it, and it leaves the vertical speed to gravity.
                const engine::Vec3 push = -_directionPunch * _playerSettings->SpeedForcePunch();
                body->SetVelocity({push.x, body->Velocity().y, push.z});
            }
            ClampBodyX(body, -_playerSettings->ClampX(), _playerSettings->ClampX());
            return;
        }
        // A fatal hit still plays out the whole throw first; the return then keeps the stand-up
        // phase from starting.
        if (_isDeath) {
            if (HealthSystem* health = player->GetHealthSystem()) health->OnCriticalDamage();
            _stateSwitcher->SwitchState<DeadState>();
            return;
        }
        // The same timestamp now measures the standing up, so DurationStandUp counts from the end
        // of the throw. If she is still in the air the stand-up clip is skipped, but the wait runs
        // all the same.
        _lastPunchTime = now;
        if (IsControllerGrounded()) PlayAnimation(_animationStateStand);
        _isFallPunch = false;
        return;
    }
    if (now - _lastPunchTime > _playerSettings->DurationStandUp()) RunOrIdle();
}

void StandUpState::RunOrIdle() {
    if (Direction(_touchInput) != engine::Vec3{0, 0, 0}) {
        PlayAnimation(AnimationState::Run);
        _stateSwitcher->SwitchState<PhysicsMovement>();
    } else {
        PlayAnimation(AnimationState::Idle);
        _stateSwitcher->SwitchState<IdleState>();
    }
}

WallPunchState::WallPunchState(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                               std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInput(touchInput),
      _playerSettings(std::move(playerSettings)) {}

void WallPunchState::Start(const IDataProvider* dataProvider) {
    PlayerHandler* player = Player();
    if (!player) return;
    SetMovement(std::make_unique<MovePoint>(player->GetSurfaceSlider(), _rigidbody.Get()));
    if (dataProvider) {
        _infoWall = dataProvider->GetData<InfoWall>();
        const engine::Vec3 at = player->GetTransform().Position();
        // She keeps her own x, so the walk leads straight through the wall and not towards its
        // middle.
        _endPosition = {at.x, _infoWall.PositionEnd.y, _infoWall.PositionEnd.z};
        _timeDamage = engine::Time::TimeSinceStart();
        PlayAnimation(AnimationState::PunchinWall);
    }
}

void WallPunchState::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    engine::Rigidbody* body = _rigidbody.Get();
    // Clears speed left from the previous state or step, so that the walk comes from the Movement
    // call below alone.
    if (body) body->SetVelocity({0, 0, 0});
    if (engine::Time::TimeSinceStart() - _timeDamage > _durationDamage && !_isDamage) {
        UtilsClass::ShakeCamera(0.1f, 0.1f);
        if (_infoWall.IsDamage) {
            player->DamagePlayer(_playerSettings->DamageWell());
            if (auto haptic = _playerSettings->VibrationConfigWellDestoyed()) haptic->Vibrate();
        }
        // Set even when the wall does no damage, so the camera shakes once and not again on each
        // later step.
        _isDamage = true;
    }
    const engine::Vec3 at = player->GetTransform().Position();
    // Across the ground: an end point authored a little above or below the road still ends the walk.
    const engine::Vec2 left{_endPosition.x - at.x, _endPosition.z - at.z};
    if (glm::length(left) < ARRIVED) {
        if (Direction(_touchInput) != engine::Vec3{0, 0, 0}) {
            PlayAnimation(AnimationState::Run);
            _stateSwitcher->SwitchState<PhysicsMovement>();
        } else {
            PlayAnimation(AnimationState::Idle);
            _stateSwitcher->SwitchState<IdleState>();
        }
    }
    // Also right after a switch: this step still carries her on toward the far side.
    const engine::Vec3 direction = engine::Math::Normalized(_endPosition - at);
    // The side speed is 0, so the player cannot steer her off the line to the end point.
    Movement(direction, _playerSettings->SpeedForward(), 0);
}

// Goes to idle whatever the steering, unlike an arrival at the end point.
void WallPunchState::FinishLogic() {
    PlayAnimation(AnimationState::Idle);
    _stateSwitcher->SwitchState<IdleState>();
}

}  // namespace game
