/*
 * Flies her along a computed parabola by setting her velocity on each step, then picks the state
 * that follows. A jump event stores the markers and speed and must come before Start, which may
 * move the landing marker and has Prepare measure the path. LogicUpdate tracks progress by
 * distance, with time only as a late limit, until Landing hands over to running, falling or death.
 * _isJump and _isGrounding tell Stop whether the flight was cut short or finished, and so what to
 * do with gravity and velocity.
 */
#include "game/states/jump_states.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/player/camera_controller.h"
#include "game/player/player_animations.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/states/beam_rig.h"
#include "game/states/fall_states.h"
#include "game/states/idle_state.h"
#include "game/states/physics_movement.h"

namespace game {

namespace {
// Run when she lands: runs on when the finger steers, else stands; the camera follows her height
// again. A stuck landing plays its own animation instead.
JumpState::Hook EndHook(const StateSetup& s, bool stuck) {
    // The hook is stored in the state and may run after these objects have gone, so it holds Refs
    // and tests each one before use.
    engine::Ref<PlayerHandler> player(s.player);
    engine::Ref<TouchInput> touch(s.touchInput);
    engine::Ref<CameraController> camera(s.camera);
    return [player, touch, camera, stuck] {
        if (auto* animations = player ? player->ToPlayerAnimations() : nullptr) {
            if (stuck) animations->PlayAnimation(AnimationState::HoleGetStuck);
            else if (touch && touch->GetDirection() != engine::Vec3{0, 0, 0}) animations->PlayAnimation(AnimationState::Run);
            else animations->PlayAnimation(AnimationState::Idle);
        }
        if (camera) camera->NotLockYPositionCamera();
    };
}

JumpState::Hook StartHook(const StateSetup& s, AnimationState animation) {
    engine::Ref<PlayerHandler> player(s.player);
    return [player, animation] {
        if (auto* animations = player ? player->ToPlayerAnimations() : nullptr) animations->PlayAnimation(animation);
    };
}
}  // namespace

ENGINE_REGISTER_KIND_WITH(BaseState, JumpState, [](const StateSetup& s) {
    return std::make_unique<JumpState>(s.player, s.switcher, s.camera, StartHook(s, AnimationState::Jump), EndHook(s, false));
});
ENGINE_REGISTER_KIND_WITH(BaseState, UsualJumpState, [](const StateSetup& s) {
    return std::make_unique<UsualJumpState>(s.player, s.switcher, s.camera, StartHook(s, AnimationState::Jump),
                                            EndHook(s, false));
});
ENGINE_REGISTER_KIND_WITH(BaseState, HoleJumpState, [](const StateSetup& s) {
    return std::make_unique<HoleJumpState>(s.player, s.switcher, s.camera, StartHook(s, AnimationState::HoleJump),
                                           EndHook(s, false), s.settings->ClampX());
});
ENGINE_REGISTER_KIND_WITH(BaseState, HoleGetStack, [](const StateSetup& s) {
    return std::make_unique<HoleGetStack>(s.player, s.switcher, s.settings, s.camera,
                                          StartHook(s, AnimationState::HoleJump), EndHook(s, true));
});

// ---- JumpState ------------------------------------------------------------------------------

JumpState::JumpState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                     Hook animationStart, Hook animationEnd)
    : BaseState(player, switcher),
      _source(player ? &player->GetEntity() : nullptr),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _cameraController(camera),
      _animationStart(std::move(animationStart)),
      _animationEnd(std::move(animationEnd)) {
    // Made before running subscribes, so the jump is known when running switches here.
    if (player) _subscriptions.Add(player->OnJumpPlayer, this, &JumpState::OnJumpPlayer);
}

// Only remembers the request; nothing moves until Start. It listens through _subscriptions, not
// through _running, which Stop clears, so the event arrives while another state is active.
void JumpState::OnJumpPlayer(const JumpEventArgs& e) {
    _destination = e.Destination;
    _high = e.HeightJump;
    _speed = e.ForceJump;
}

void JumpState::Start(const IDataProvider*) {
    PlayerHandler* player = Player();
    if (!player) return;
    _running.Add(player->OnDeadPlayer, this, &JumpState::OnDeadPlayer);
    SetRotate(std::make_unique<RotateForwardIdle>(player->RootPlayer(), _speedSmooothForward));
    if (BiasesDestination() && _destination) {
        // Taking her x makes the path run straight down her lane; the marker keeps its own height
        // and z.
        engine::Transform& t = _destination->GetTransform();
        const engine::Vec3 p = t.Position();
        t.SetPosition({player->GetTransform().Position().x, p.y, p.z});
    }
    Prepare();
}

void JumpState::Prepare() {
    PlayerHandler* player = Player();
    _startPos = player->GetTransform().Position();
    _endPos = _destination ? _destination->GetTransform().Position() : _startPos;
    _highJump = (_high ? _high->GetTransform().Position().y : _startPos.y) - _startPos.y;
    const engine::Vec3 horizontal{_endPos.x - _startPos.x, 0, _endPos.z - _startPos.z};
    _ds = glm::length(horizontal);
    _dh = _endPos.y - _startPos.y;
    _dirXZ = engine::Math::Normalized(horizontal);
    // Progress at which jumpSecondPartTime of flight is left. With distance 6 and speed 10 the
    // flight lasts 0.6, so l is 10 * 0.4 / 6, about 0.67. A flight shorter than 0.2 gives a
    // negative l, and the landing part begins on the first step.
    l = _ds > 0 && _speed > 0 ? _speed * (_ds / _speed - jumpSecondPartTime) / _ds : 0;
    isJumpSecondPart = false;
    _isGrounding = false;
    _progress = 0;
    _flightTime = 0;
    if (auto* body = _rigidbody.Get()) body->SetUseGravity(false);
    if (_animationStart) _animationStart();
    _isJump = true;
}

// A straight line from start to landing height, plus a bulge that is 0 at both ends. With start 0,
// _dh 1 and _highJump 3, s = 0.5 gives 0.5 + 1 * 2.5 = 3, the apex marker's height, and s = 1
// gives 1.
float JumpState::HeightAt(float s) const {
    return _startPos.y + s * _dh + 4 * s * (1 - s) * (_highJump - _dh / 2);
}

void JumpState::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player || !_isJump) return;
    const float step = engine::Time::DeltaTime();
    const engine::Vec3 here = player->GetTransform().Position();
    _flightTime += step;
    const float travelled = std::hypot(here.x - _startPos.x, here.z - _startPos.z);
    // A flight of no length (or no speed) is over as soon as it starts.
    const bool flies = _ds > 0 && _speed > 0;
    _progress = flies ? travelled / _ds : 2;
    // Landing asks for more than 1, hence 1.01. With distance 6 and speed 10 this takes hold after
    // 1.6 seconds.
    if (flies && _flightTime > _ds / _speed + LATE_LANDING) _progress = std::max(_progress, 1.01f);
    if (auto* body = _rigidbody.Get(); body && step > 0) {
        // The velocity closes the whole gap to the path within one step, so height errors do not
        // build up. Past the marker the height stays at that of s = 1 instead of following the
        // parabola further down.
        const float y = HeightAt(std::min(_progress, 1.0f));
        body->SetVelocity(engine::Math::Up * ((y - here.y) / step) + _speed * _dirXZ);
    }
    CameraController* camera = Camera();
    if (_progress > jumpMoveSecondCamera && camera) camera->SwitchState(PlayerStates::JumpEnd);
    if (_progress > l && !isJumpSecondPart) {
        if (camera) camera->SwitchState(PlayerStates::JumpEnd);
        isJumpSecondPart = true;
        engine::Log::Line("LandingAnimation");
    }
    Landing();
    ToRotateMovingForward({0, 0, 0}, engine::Math::Forward);
}

void JumpState::Landing() {
    if (_progress <= 1 || _isGrounding) return;
    PlayerHandler* player = Player();
    _isGrounding = true;
    if (auto* body = _rigidbody.Get()) body->SetUseGravity(true);
    _isJump = false;
    // The hook picks run or idle; with no ground beneath her, Fall is played after it and has the
    // last word.
    if (_animationEnd) _animationEnd();
    if (IsControllerGrounded()) {
        _stateSwitcher->SwitchState<PhysicsMovement>();
    } else {
        // Cleared before the switch so that Stop does not zero the velocity and she takes her
        // flight speed into the fall. On ground the flag stays set and Stop halts her.
        _isGrounding = false;
        PlayAnimation(AnimationState::Fall);
        if (auto* rig = player->BeamFall()) rig->Fall();
        _stateSwitcher->SwitchState<FallMovementState>();
    }
    engine::Log::Line("Ground");
}

void JumpState::OnDeadPlayer() { _stateSwitcher->SwitchState<DeadState>(); }

void JumpState::FinishLogic() { _stateSwitcher->SwitchState<IdleState>(); }

// Landing has already restored gravity and cleared _isJump, so a flag still set here means the
// flight was cut short; her velocity is then left as it was.
void JumpState::Stop() {
    _running.Clear();
    engine::Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    // Taken out of the air (a knock-down, the finish): she falls again.
    if (_isJump) body->SetUseGravity(true);
    _isJump = false;
    if (_isGrounding) body->SetVelocity({0, 0, 0});
}

// ---- HoleJumpState ----------------------------------------------------------------------------

HoleJumpState::HoleJumpState(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController* camera,
                             Hook animationStart, Hook animationEnd, float clampX)
    : JumpState(player, switcher, camera, std::move(animationStart), std::move(animationEnd)), _clampX(clampX) {}

void HoleJumpState::Start(const IDataProvider* dataProvider) {
    if (PlayerHandler* player = Player(); player && _destination) {
        engine::Transform& t = _destination->GetTransform();
        const engine::Vec3 p = t.Position();
        // The marker's old x ends up midway between her and the new one: with her at 0.5 and the
        // marker at 1 the result is 1.5, unless _clampX is smaller.
        const float x = engine::Math::Clamp(2 * p.x - player->GetTransform().Position().x, -_clampX, _clampX);
        t.SetPosition({x, p.y, p.z});
    }
    // Comes last because the base Start measures the path from the marker's position.
    JumpState::Start(dataProvider);
}

// ---- HoleGetStack -----------------------------------------------------------------------------

HoleGetStack::HoleGetStack(PlayerHandler* player, IPlayerStateSwitcher* switcher,
                           std::shared_ptr<const PlayerSettings> settings, CameraController* camera,
                           Hook animationStart, Hook animationEnd)
    : JumpState(player, switcher, camera, std::move(animationStart), std::move(animationEnd)),
      _playerSettings(std::move(settings)) {}

// Unlike the base landing it does not look for ground: she is halted where she is, gravity stays
// off so that she does not drop further, and DeadState follows.
void HoleGetStack::Landing() {
    if (_progress <= 1 || _isGrounding) return;
    if (auto haptic = _playerSettings->VibrationConfigCheeseDeath()) haptic->Vibrate();
    _isGrounding = true;
    if (auto* body = _rigidbody.Get()) {
        body->SetVelocity({0, 0, 0});
        body->SetUseGravity(false);
    }
    _isJump = false;
    if (_animationEnd) _animationEnd();
    _stateSwitcher->SwitchState<DeadState>();
}

void HoleGetStack::Stop() {
    // Stuck is stuck: gravity stays off.
    _running.Clear();
    _isJump = false;
    // Landing sets _isGrounding; without it she was taken out in mid-air and gets her gravity
    // back.
    if (auto* body = _rigidbody.Get(); body && _isGrounding) body->SetVelocity({0, 0, 0});
    else if (body) body->SetUseGravity(true);
}

}  // namespace game
