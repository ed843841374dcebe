/*
 * Runs the heroine along the road while the finger is down or a sneak zone holds her, and hands
 * over to idle, fall, jump, finish or death. LogicUpdate picks the branch and Move carries it out:
 * running style, velocity, side limits, then facing. Zone events raise and lower _sneakCount and
 * swap speeds, movement and rotation; a zone with an animation speed is a belt and sets
 * _isRunning, which also costs damage over time. Handlers in _subscriptions are added at
 * construction, so zone and limit events arrive while another state is current too; those in
 * _running last from Start to Stop.
 */
#include "game/states/physics_movement.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/core/saves/saves.h"
#include "game/growth/ass_grow2.h"
#include "game/player/camera_controller.h"
#include "game/player/player_animations.h"
#include "game/player/player_handler.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"
#include "game/states/beam_rig.h"
#include "game/states/fall_states.h"
#include "game/states/finish_states.h"
#include "game/states/idle_state.h"
#include "game/states/jump_states.h"

namespace game {

ENGINE_REGISTER_KIND_WITH(BaseState, PhysicsMovement, [](const StateSetup& s) {
    return std::make_unique<PhysicsMovement>(s.player, s.switcher, s.touchInput, s.camera, s.settings);
});

PhysicsMovement::PhysicsMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                                 CameraController* cameraController,
                                 std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _surfaceSlider(player ? player->GetSurfaceSlider() : nullptr),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInpit(touchInput),
      _playerSettings(std::move(playerSettings)),
      _cameraController(cameraController) {
    // The settings are read without a check, so they must exist even where player is null. The
    // defaults kept beside the live speeds are what Stop and the end of a zone go back to.
    _clampLeft = -_playerSettings->ClampX();
    _clampRight = _playerSettings->ClampX();
    _speedForwardDefault = _speedForward = _playerSettings->SpeedForward();
    _speedSideDefault = _speedSide = _playerSettings->SpeedSide();
    _screenoffset = _playerSettings->ScreenWidth();
    if (player) {
        _subscriptions.Add(player->OnSneakPlayer, this, &PhysicsMovement::OnSneakPlayer);
        _subscriptions.Add(player->OnNotSneakPlayer, this, &PhysicsMovement::OnNotSneakPlayer);
        // Only sets the limits, so it may stay subscribed while another state is current.
        _subscriptions.Add(player->OnClampVerticalWell, this, &PhysicsMovement::OnClampVerticalWell);
    }
}

bool PhysicsMovement::FingerDown() const { return engine::Input::GetMouseButton(0); }

engine::Vec3 PhysicsMovement::TouchDirection() const {
    TouchInput* touch = _touchInpit.Get();
    return touch ? touch->GetDirection() : engine::Vec3{0, 0, 0};
}

void PhysicsMovement::CameraTo(PlayerStates key) const {
    if (auto* camera = _cameraController.Get()) camera->SwitchState(key);
}

void PhysicsMovement::SetAnimatorFloat(AnimationParametrs parameter, float value) const {
    if (PlayerHandler* p = Player())
        if (auto* a = p->ToPlayerAnimations()) a->ChangeFloatValueAnimation(parameter, value);
}

float PhysicsMovement::GetAnimatorFloat(AnimationParametrs parameter) const {
    if (PlayerHandler* p = Player())
        if (auto* a = p->ToPlayerAnimations()) return a->GetFloatParametrs(parameter);
    return 0;
}

void PhysicsMovement::Start(const IDataProvider*) {
    PlayerHandler* player = Player();
    if (!player) return;
    SetMovement(std::make_unique<MovePhysics>(_surfaceSlider.Get(), _touchInpit.Get(), _rigidbody.Get(), *_playerSettings));
    auto rotate = std::make_unique<RotateForward>(player->RootPlayer(), 1.1f);
    _running.Add(player->OnDeadPlayer, this, &PhysicsMovement::OnDeadPlayer);
    _running.Add(player->OnJumpPlayer, this, &PhysicsMovement::OnJumpPlayer);
    _running.Add(player->OnAlternativeFinish, this, &PhysicsMovement::OnAlternativeFinish);
    if (engine::Transform* root = player->RootPlayer()) {
        rotate->SetPositionOld(root->Position());
        _posOld = root->Position();
    }
    SetRotate(std::move(rotate));
    if (auto* rig = player->BeamFall()) rig->FallDownOff();
    _isStop = false;
    // Stop clears _isSneak, so it is true here only if a zone was entered since then, while this
    // state was not running; that zone's animation is played now.
    if (_isSneak && _infoLastSneak.AnimationState != AnimationState::None) PlayAnimation(_infoLastSneak.AnimationState);
}

void PhysicsMovement::Stop() {
    // She stops running with the state (falling goes on); a state that moves her sets her speed.
    if (auto* body = _rigidbody.Get()) body->SetVelocity({0, body->Velocity().y, 0});
    _sneakCount = 0;
    _isStop = true;
    _speedForward = _speedForwardDefault;
    _speedSide = _speedSideDefault;
    SetAnimatorFloat(AnimationParametrs::Run_Speed, 1);
    _isSneak = _isRunning = false;
    _running.Clear();
}

void PhysicsMovement::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    if (_isRunning) {
        if (auto haptic = _playerSettings->VibrationConfigRun()) haptic->Vibrate();
        const float now = engine::Time::TimeSinceStart();
        // _lastTime is set on entering the belt, so the first damage waits for a full
        // TreadmillTime. With 1, entering at 10.0 and updating at 10.9 and 11.02 hurts her at
        // 11.02, and the next interval counts from there.
        if (now - _lastTime > _playerSettings->TreadmillTime()) {
            player->DamagePlayer(_playerSettings->DamagePerSecRun());
            _lastTime = now;
        }
    }
    if (IsControllerGrounded()) {
        // In a sneak zone she keeps moving with the finger lifted. On a belt a zero direction is
        // no reason to go idle, since that is when MoveTreadmill carries her back.
        if (FingerDown() || _isSneak) {
            // The switch to idle still lets this step move her.
            if (TouchDirection() == engine::Vec3{0, 0, 0} && !_isRunning) {
                PlayAnimation(AnimationState::Idle);
                _stateSwitcher->SwitchState<IdleState>();
            }
            // The move is the body's velocity for this step: nothing is left over to zero.
            Move();
        } else {
            PlayAnimation(AnimationState::Idle);
            _stateSwitcher->SwitchState<IdleState>();
        }
    } else {
        PlayAnimation(AnimationState::Fall);
        if (auto* rig = player->BeamFall()) rig->FallDown();
        _stateSwitcher->SwitchState<FallMovementState>();
    }
}

void PhysicsMovement::Move() {
    PlayerHandler* player = Player();
    // The two branches use different scales: the first picks a style from 0 to 3 by whole-number
    // weight, the second picks 0, 1, 4 or 5 by the blend shape weight.
    if (Saves::IsGrowAssFirstValue()) {
        ChangeRunId(player->Weight());
    } else {
        // While she is thin the target weight is the thin shape's: read as negative it picks the
        // light style, where a positive one would pick the styles of a big behind.
        AssGrow2* grow = player->GetAssGrow();
        const float weight = grow ? grow->TargetBlendShapeWeight() : 0.0f;
        ChangeRunIdNew(grow && grow->AssSize() < 0 ? -weight : weight);
    }
    // On a belt a lifted finger is not steering, and not steering is what lets the belt carry her
    // back: the touch direction alone never says so while the hold-down setting is off, as it is
    // then forward whether the finger is down or not.
    const engine::Vec3 direction = _isRunning && !FingerDown() ? engine::Vec3{0, 0, 0} : TouchDirection();
    Movement(direction, _speedForward, _speedSide);
    // Must follow Movement: it limits the sideways velocity the move has just set, and a move made
    // afterwards would overwrite the limit.
    ClampBodyX(_rigidbody.Get(), _clampLeft, _clampRight);
    const engine::Vec3 offset = _movement ? _movement->CurrentOffset() : engine::Vec3{0, 0, 0};
    ToRotateMovingForward(offset, FingerDown() || _isSneak ? direction : engine::Math::Forward);
}

// Weight 2 gives style 3 with IsRunNew and 1 without, 5 gives 2, and below zero gives 0. run_idOld
// is renewed on each call, so Run restarts in the call where the style changes and not on the
// steps after it.
void PhysicsMovement::ChangeRunId(int assSize) {
    run_idOld = run_id;
    if (assSize < 0) run_id = 0;
    else if (assSize >= 1 && assSize <= 3) run_id = _playerSettings->IsRunNew() ? 3 : 1;
    else if (assSize > 4) run_id = 2;
    if (_isRunning) SetAnimatorFloat(_infoLastSneak.AnimationParametrs, _playerSettings->SpeedAnimFor(run_idOld));
    if (PlayerHandler* p = Player())
        if (auto* a = p->ToPlayerAnimations()) a->ChangeIntValueAnimation(AnimationParametrs::Run_id, run_id);
    if (run_id != run_idOld && !_isSneak) PlayAnimation(AnimationState::Run);
}

// A weight of 0, which Move passes when she has no AssGrow2, matches no branch and leaves the
// style alone. The borders belong to the upper style: 19.9 gives 1, 20 gives 4 and 90 gives 5.
void PhysicsMovement::ChangeRunIdNew(float w) {
    if (w < 0) run_id = 0;
    else if (w > 0 && w < 20) run_id = 1;
    else if (w >= 20 && w < 90) run_id = 4;
    else if (w >= 90) run_id = 5;
    if (_isRunning) SetAnimatorFloat(_infoLastSneak.AnimationParametrs, _playerSettings->SpeedAnimFor(run_idOld));
    if (PlayerHandler* p = Player())
        if (auto* a = p->ToPlayerAnimations()) a->ChangeIntValueAnimation(AnimationParametrs::Run_id, run_id);
    if (run_id != run_idOld) {
        // Inside a zone the zone's own animation must not be cut off by Run, but the new style is
        // still recorded.
        if (!_isSneak) PlayAnimation(AnimationState::Run);
        run_idOld = run_id;
    }
}

void PhysicsMovement::OnSneakPlayer(const SneakEventArgs& e) {
    engine::Log::Line("SNEAK");
    // Zones may overlap, so they are counted: entering two and leaving one keeps the count at 1
    // and restores nothing; leaving the second brings the normal run back.
    _sneakCount += 1;
    InfoSneak last;
    last.AnimationState = e.InfSneak.AnimationState;
    if (last.AnimationState != AnimationState::None) PlayAnimation(last.AnimationState);
    // Read before the belt branch below writes the same parameter; OnNotSneakPlayer puts this
    // value back.
    last.SpeedAnimation = GetAnimatorFloat(e.InfSneak.AnimationParametrs);
    last.AnimationParametrs = e.InfSneak.AnimationParametrs;
    _infoLastSneak = last;
    _speedSide = e.SpeedSide;
    _speedForward = e.SpeedForward;
    // A nonzero animation speed marks a belt, but the number itself is not used: the animator gets
    // the settings' speed for the running style.
    if (e.InfSneak.SpeedAnimation != 0) {
        SetAnimatorFloat(e.InfSneak.AnimationParametrs, _playerSettings->SpeedAnimFor(run_idOld));
        _isRunning = true;
        PlayerHandler* player = Player();
        SetRotate(std::make_unique<RotateForwardTreadmill>(player ? player->RootPlayer() : nullptr,
                                                           _cameraController.Get(), _rigidbody.Get()));
        SetMovement(std::make_unique<MoveTreadmill>(_surfaceSlider.Get(), _touchInpit.Get(), _rigidbody.Get(),
                                                    *_playerSettings));
        CameraTo(PlayerStates::SneakMovement);
        _lastTime = engine::Time::TimeSinceStart();
    }
    _isSneak = true;
}

void PhysicsMovement::OnNotSneakPlayer() {
    // A Stop inside a zone already cleared its count; its exit must not go below zero, or the next
    // zone would never end.
    if (_sneakCount <= 0) return;
    _sneakCount -= 1;
    if (_sneakCount != 0) return;
    _isSneak = _isRunning = false;
    _speedForward = _speedForwardDefault;
    _speedSide = _speedSideDefault;
    PlayerHandler* player = Player();
    SetRotate(std::make_unique<RotateForward>(player ? player->RootPlayer() : nullptr, 1.1f));
    SetMovement(std::make_unique<MovePhysics>(_surfaceSlider.Get(), _touchInpit.Get(), _rigidbody.Get(), *_playerSettings));
    CameraTo(PlayerStates::PhysicsMovement);
    SetAnimatorFloat(_infoLastSneak.AnimationParametrs, _infoLastSneak.SpeedAnimation);
    // Comes after the restore above, so if the zone's parameter was Run_Speed itself, 1 wins over
    // the saved value.
    SetAnimatorFloat(AnimationParametrs::Run_Speed, 1);
    // A zone entered and left while another state is current still gets here; _isStop keeps it
    // from replacing that state's animation.
    if (!_isStop) PlayAnimation(TouchDirection() != engine::Vec3{0, 0, 0} ? AnimationState::Run : AnimationState::Idle);
}

void PhysicsMovement::OnJumpPlayer(const JumpEventArgs& e) {
    engine::Log::Line(engine::EnumName(e.JumpViewPlayer));
    switch (e.JumpViewPlayer) {
        case JumpView::Usual:
        case JumpView::Jump: _stateSwitcher->SwitchState<JumpState>(); break;
        case JumpView::Hole: _stateSwitcher->SwitchState<HoleJumpState>(); break;
        case JumpView::HoleStack: _stateSwitcher->SwitchState<HoleGetStack>(); break;
    }
}

void PhysicsMovement::OnAlternativeFinish(const FinishMoveArgs& e) {
    // The data lives only as long as this call, so MovementFinish has to take what it needs before
    // SwitchState returns.
    DataProvider data(e.PercentSlow);
    _stateSwitcher->SwitchState<MovementFinish>(&data);
}

// x is the left limit and y the right one. Stop does not reset them, so narrowed limits hold
// across state changes until the event comes with false; Move applies them on its next call.
void PhysicsMovement::OnClampVerticalWell(bool isVerticalClamp, engine::Vec2 newClamp) {
    if (isVerticalClamp) {
        _clampLeft = newClamp.x;
        _clampRight = newClamp.y;
    } else {
        _clampLeft = -_playerSettings->ClampX();
        _clampRight = _playerSettings->ClampX();
    }
}

void PhysicsMovement::OnDeadPlayer() { _stateSwitcher->SwitchState<DeadState>(); }

void PhysicsMovement::FinishLogic() {
    PlayAnimation(AnimationState::Idle);
    _stateSwitcher->SwitchState<IdleState>();
}

}  // namespace game
