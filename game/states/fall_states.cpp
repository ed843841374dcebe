/*
 * Handles the fall and the death that may follow. FallMovementState pulls her down on each
 * airborne update, steering only if its data allows it, and on landing goes to running or idling
 * by the current touch direction; the player's death event takes it to DeadState. DeadState stops
 * her horizontal motion, waits out a set time and raises the lost-game event, unless the player
 * has finished.
 */
#include "game/states/fall_states.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/player/camera_controller.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/services/events_analytics.h"
#include "game/states/idle_state.h"
#include "game/states/physics_movement.h"

namespace game {

ENGINE_REGISTER_KIND_WITH(BaseState, FallMovementState, [](const StateSetup& s) {
    return std::make_unique<FallMovementState>(s.player, s.switcher, s.camera, s.touchInput, s.settings);
});
ENGINE_REGISTER_KIND_WITH(BaseState, DeadState, [](const StateSetup& s) {
    return std::make_unique<DeadState>(s.player, s.switcher, s.camera, s.settings->DurationDeath());
});

namespace {
constexpr float kFallImpulse = 10;
}

FallMovementState::FallMovementState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                                     TouchInput* touchInput, std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _touchInpit(touchInput),
      _cameraController(camera),
      _playerSettings(std::move(playerSettings)) {
    _clamp = _playerSettings->ClampX();
    _screenoffset = _playerSettings->ScreenWidth();
    _speedSide = _playerSettings->SpeedSideFall();
    _speedForward = _playerSettings->SpeedForwardFall();
}

void FallMovementState::Start(const IDataProvider* dataProvider) {
    engine::Log::Line("Fall");
    _isMove = true;
    PlayerHandler* player = Player();
    if (!player) return;
    engine::Rigidbody* body = player->GetRigitbody();
    SetMovement(std::make_unique<MovePhysics>(player->GetSurfaceSlider(), _touchInpit.Get(), body, *_playerSettings));
    engine::Transform* turning = body ? &body->GetTransform() : nullptr;
    auto rotate = std::make_unique<RotateForward>(turning, _speedSmooothForward);
    // Steering is on unless the data says otherwise; BeamMovement passes false after a tip-off.
    if (dataProvider) _isMove = dataProvider->GetData<bool>();
    _running.Add(player->OnDeadPlayer, this, &FallMovementState::OnDeadPlayer);
    // Must come before SetRotate, which takes the pointer away.
    rotate->SetPositionOld(player->GetTransform().Position());
    SetRotate(std::move(rotate));
}

void FallMovementState::Stop() {
    _isMove = true;
    _running.Clear();
}

void FallMovementState::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    // One reading serves the whole update, so the camera switch, the fall and the landing cannot
    // disagree.
    const bool grounded = IsControllerGrounded();
    if (_isMove && !grounded)
        if (auto* camera = _cameraController.Get()) camera->SwitchState(PlayerStates::DeadFallState);
    TouchInput* touch = _touchInpit.Get();
    // Without touch input the direction is zero, so a landing leads to idling.
    const engine::Vec3 direction = touch ? touch->GetDirection() : engine::Vec3{0, 0, 0};
    if (!grounded) {
        engine::Rigidbody* body = player->GetRigitbody();
        if (_isMove) {
            // Her forward and side speeds swap roles while falling.
            Movement(direction, _speedSide, _speedForward);
            ClampBodyX(body, -_clamp, _clamp);
            ToRotateMovingForward(_movement ? _movement->CurrentOffset() : engine::Vec3{0, 0, 0}, engine::Math::Forward);
        }
        // Applied to steered and unsteered falls alike. An impulse changes speed by its size over
        // the mass, so a body of mass 2 gains 5 downward with each airborne update.
        if (body) body->AddForce({0, -kFallImpulse, 0}, engine::ForceMode::Impulse);
        return;
    }
    if (direction != engine::Vec3{0, 0, 0}) {
        PlayAnimation(AnimationState::Run);
        _stateSwitcher->SwitchState<PhysicsMovement>();
    } else {
        PlayAnimation(AnimationState::Idle);
        _stateSwitcher->SwitchState<IdleState>();
    }
}

// The switch runs Stop, which ends this very subscription while the event is still being handled.
// No data is passed, so DeadState keeps its earlier _isFinish.
void FallMovementState::OnDeadPlayer() { _stateSwitcher->SwitchState<DeadState>(); }

void FallMovementState::FinishLogic() { _stateSwitcher->SwitchState<IdleState>(); }

DeadState::DeadState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                     float durationDeath)
    : BaseState(player, switcher), _durationDeath(durationDeath), _cameraController(camera) {}

void DeadState::Start(const IDataProvider* dataProvider) {
    if (dataProvider) _isFinish = dataProvider->GetData<bool>();
    PlayerHandler* player = Player();
    SetRotate(std::make_unique<RotateForwardIdle>(player ? player->RootPlayer() : nullptr, 5.0f));
    _timeDuration = engine::Time::TimeSinceStart();
    // Drops her horizontal speed but keeps the fall: (3, -5, 4) becomes (0, -5, 0).
    if (player)
        if (auto* body = player->GetRigitbody()) body->SetVelocity({0, body->Velocity().y, 0});
}

void DeadState::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    if (_isFinish) ToRotateMovingForward({0, 0, 0}, -engine::Math::Forward);
    if (!IsControllerGrounded())
        if (auto* camera = _cameraController.Get()) camera->SwitchState(PlayerStates::DeadFallState);
    // The duration must be exceeded: begun at 10 with a duration of 2, the wait still holds at 12
    // and ends just after.
    if (_isComplete || engine::Time::TimeSinceStart() - _timeDuration <= _durationDeath) return;
    // Set before the finish test, so a player who has finished when the wait ends uses up the
    // report and cannot lose on a later update.
    _isComplete = true;
    if (player->IsFinish()) return;
    if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventLose();
    GameEvents::OnGameLose.Raise();
}

void DeadState::FinishLogic() { _stateSwitcher->SwitchState<IdleState>(); }

}  // namespace game
