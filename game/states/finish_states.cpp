/*
 * Takes the heroine through the end of a level and through bumps with rival girls. The finish run
 * moves at a share of the full finish speed until a bonus tap restores it, and FinishLogic ends it
 * in a dance on the spot. The final jump hops from landing point to landing point and ends idle. A
 * bump leads back to a run, to idle or to death. States hand over through the switcher, with an
 * optional payload that the next Start reads, and their event subscriptions sit in _running, which
 * has to be cleared when a state is left.
 */
#include "game/states/finish_states.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/core/scheduling.h"
#include "game/player/camera_controller.h"
#include "game/player/player_animations.h"
#include "game/player/player_handler.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"
#include "game/states/fall_states.h"
#include "game/states/idle_state.h"
#include "game/states/jump_fx.h"
#include "game/states/physics_movement.h"

namespace game {

// Each factory picks what its state needs out of one StateSetup, in the order of that state's
// constructor, so a change to a constructor has to be matched here. FinishState gets neither input
// nor settings, because it only turns and stands.
ENGINE_REGISTER_KIND_WITH(BaseState, MovementFinish, [](const StateSetup& s) {
    return std::make_unique<MovementFinish>(s.player, s.switcher, s.touchInput, s.camera, s.settings);
});
ENGINE_REGISTER_KIND_WITH(BaseState, PhysicsJumpCurveFinish, [](const StateSetup& s) {
    return std::make_unique<PhysicsJumpCurveFinish>(s.player, s.switcher, s.touchInput, s.camera, s.settings);
});
ENGINE_REGISTER_KIND_WITH(BaseState, FinishState,
                          [](const StateSetup& s) { return std::make_unique<FinishState>(s.player, s.switcher); });
ENGINE_REGISTER_KIND_WITH(BaseState, FightEnemyState, [](const StateSetup& s) {
    return std::make_unique<FightEnemyState>(s.player, s.switcher, s.touchInput, s.settings);
});

namespace {
// RunWin, the finish clip's speed, at full finish speed.
constexpr float kRunWinFull = 0.8f;
// After the run, the clip's speed eases from the first to the second over the third (seconds).
constexpr float kRunWinStopFrom = 1.1f, kRunWinStopTo = 0.1f, kRunWinStopTime = 0.5f;
}  // namespace

// ---- MovementFinish ----------------------------------------------------------------------------

MovementFinish::MovementFinish(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                               CameraController* camera, std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _surfaceSlider(player ? player->GetSurfaceSlider() : nullptr),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInpit(touchInput),
      _cameraController(camera),
      _playerSettings(std::move(playerSettings)) {}

void MovementFinish::SetRunWin(float value) const {
    if (PlayerHandler* p = Player())
        if (auto* a = p->ToPlayerAnimations()) a->ChangeFloatValueAnimation(AnimationParametrs::RunWin, value);
}

// A run entered with a share of 0.4 reads 0.4 here until the bonus tap, then 1. A full speed of 0
// gives 0 instead of a division by zero.
float MovementFinish::SpeedShare() const {
    const float full = _playerSettings->SpeedForwardFinish();
    return full != 0 ? currentForwardSpeed / full : 0;
}

// The payload decides the kind of run. With a share of 0.5 and a full speed of 10 she runs at 5,
// RunWin becomes 0.4 and the tap phase opens. With a share of 1 she runs at 10 and no tap phase is
// announced, though the bonus tap is still listened for. Without a payload she also runs at full
// speed, but RunWin is left as it was and bonus taps are not listened for.
void MovementFinish::Start(const IDataProvider* dataProvider) {
    // A bump on the finish run leaves this state without a Stop; entering again starts afresh.
    _running.Clear();
    _speedChanging = false;
    PlayerHandler* player = Player();
    if (!player) return;
    SetMovement(std::make_unique<MoveFinish>(_surfaceSlider.Get(), _rigidbody.Get(), *_playerSettings));
    auto rotate = std::make_unique<RotateForward>(player->RootPlayer(), _speedSmooothForward);
    const float full = _playerSettings->SpeedForwardFinish();
    if (dataProvider) {
        const float share = dataProvider->GetData<float>();
        if (share < 1) GameEvents::OnFinishTapStart.Raise();
        currentForwardSpeed = share * full;
        _running.Add(GameEvents::OnFinishBonusTap, this, &MovementFinish::OnFinishBonusTap);
        SetRunWin(kRunWinFull * share);
    } else {
        currentForwardSpeed = full;
    }
    timeCorutine = 0;
    _running.Add(player->OnDeadPlayer, this, &MovementFinish::OnDeadPlayer);
    // Has to come before the std::move below, after which rotate is empty.
    if (engine::Transform* root = player->RootPlayer()) rotate->SetPositionOld(root->Position());
    SetRotate(std::move(rotate));
    if (PlayerAnimations* animations = player->ToPlayerAnimations()) {
        const std::string clip = animations->AnimatorClipName();
        engine::Log::Line(clip);
        // If she is already in the jiggle clip it plays on; from another clip she is put into the
        // treadmill run.
        if (clip != engine::EnumName(AnimationNames::Jiggle_Running)) PlayAnimation(AnimationState::RunTreadmill);
    }
    _running.Add(player->OnAlternativeFinish, this, &MovementFinish::OnAlternativeFinish);
}

void MovementFinish::Stop() {
    _running.Clear();
    _speedChanging = false;
    if (PlayerHandler* p = Player())
        if (auto* a = p->ToPlayerAnimations())
            a->ChangeSpeedAnimation(AnimationParametrs::RunWin, kRunWinStopFrom, kRunWinStopTo, kRunWinStopTime, 0);
}

// A duration of 0 sets the speed at once and drops a change still under way, which also keeps the
// division by _speedDuration in LogicUpdate away from zero. A positive one only records the two
// ends here; LogicUpdate does the easing step by step.
void MovementFinish::SpeedTo(float target, float duration) {
    timeCorutine = 0;
    _speedFrom = currentForwardSpeed;
    _speedTarget = target;
    _speedDuration = duration;
    _speedChanging = duration > 0;
    if (!_speedChanging) currentForwardSpeed = target;
}

void MovementFinish::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    if (_speedChanging) {
        if (timeCorutine < _speedDuration) {
            // Time is added after the blend, so the first step still gives the starting speed.
            // Going from 4 to 8 over 0.5 s, the blend gives 6 at 0.25 s. Once the time is up the
            // target is set exactly, whatever the last blend came to.
            currentForwardSpeed = engine::Math::Lerp(_speedFrom, _speedTarget, timeCorutine / _speedDuration);
            timeCorutine += engine::Time::DeltaTime();
        } else {
            currentForwardSpeed = _speedTarget;
            _speedChanging = false;
        }
    }
    TouchInput* touch = _touchInpit.Get();
    const engine::Vec3 touchDirection = touch ? touch->GetDirection() : engine::Vec3{0, 0, 0};
    // The third component is fixed at 1, so she keeps running even with no touch. The clamp comes
    // after the move and holds her between -ClampX and ClampX.
    Movement({touchDirection.x, touchDirection.y, 1}, currentForwardSpeed, _playerSettings->SpeedSide());
    ClampBodyX(_rigidbody.Get(), -_playerSettings->ClampX(), _playerSettings->ClampX());
    ToRotateMovingForward(_movement ? _movement->CurrentOffset() : engine::Vec3{0, 0, 0}, engine::Math::Forward);
}

// Speed and clip go to full together and at once, so a tap during the slow run is seen and felt in
// the same moment.
void MovementFinish::OnFinishBonusTap() {
    SpeedTo(_playerSettings->SpeedForwardFinish(), 0);
    SetRunWin(kRunWinFull);
}

// Enters this same state again, so Start rebuilds the movement and the subscriptions for the new
// share. The payload lives on the stack and is gone when this handler returns.
void MovementFinish::OnAlternativeFinish(const FinishMoveArgs& e) {
    DataProvider data(e.PercentSlow);
    _stateSwitcher->SwitchState<MovementFinish>(&data);
}

void MovementFinish::OnDeadPlayer() { _stateSwitcher->SwitchState<DeadState>(); }

void MovementFinish::FinishLogic() { _stateSwitcher->SwitchState<FinishState>(); }

// ---- PhysicsJumpCurveFinish --------------------------------------------------------------------

namespace {
const engine::Vec3 kFacingTheCamera{0, 180, 0};  // local Euler angles of her root during the jump
constexpr float kJumpSmoothing = 7;
constexpr float kLandingReach = 2;  // her x within this of a landing point's x plays the landing
// Share of the flight from which each step looks for something to bounce below her; with the usual
// 0.1 lead the landing clip comes slightly earlier, at 0.9.
constexpr float kCheckBelowFrom = 0.92f;
}  // namespace

PhysicsJumpCurveFinish::PhysicsJumpCurveFinish(PlayerHandler* player, IPlayerStateSwitcher* switcher,
                                               TouchInput* touchInput, CameraController* cameraController,
                                               std::shared_ptr<const PlayerSettings> playerSettings)
    : PhysicsJumpCurve(player, switcher, touchInput, cameraController, std::move(playerSettings)) {
    // Measured as a share of the flight, not in seconds: 0.1 makes Step start the landing clip
    // from p = 0.9 on.
    jumpSecondTime = 0.1f;
}

void PhysicsJumpCurveFinish::Start(const IDataProvider* dataProvider) {
    PlayerHandler* player = Player();
    if (!player) return;
    // Step sets her position itself, so leftover speed is removed and the body made kinematic;
    // otherwise physics would move her as well. Stop gives her back to physics.
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        body->SetVelocity({0, 0, 0});
        body->SetIsKinematic(true);
    }
    // A death in mid-jump only drops the subscriptions; unlike on the finish run, it does not
    // switch to DeadState.
    _running.Add(player->OnDeadPlayer, [this] { _running.Clear(); });
    _numberEndJump = 0;
    SetRotate(std::make_unique<RotateForwardFinish>(player->RootPlayer(), kJumpSmoothing));
    if (dataProvider) {
        _obstaclePosition = dataProvider->GetData<ObstaclePosition>();
        const engine::Vec3 here = player->GetTransform().Position();
        // Only height and distance come from the record; she keeps her own x and so flies straight
        // ahead. From x = 1.5 towards an end at (0, 2, 40) the destination is (1.5, 2, 40).
        _destination = {here.x, _obstaclePosition.EndPosition.y, _obstaclePosition.EndPosition.z};
        _duration = _obstaclePosition.Duration;
    }
    _typeJump = TypeObstaclePositiv::JumpFinish;
    if (JumpFx* fx = _fx.Get()) _jumpCurve = fx->YAnimation();
    _defaultJumpTime = jumpSecondTime;
    GameEvents::OnFinishTapStop.Raise();
    GameEvents::OnFinishTapPause.Raise();
    engine::Time::SetTimeScale(1);
    PlayAnimation(AnimationState::TrampolineStart);
    timeDurationStart = engine::Time::TimeSinceStart();
    Jump();
    isStartJump = true;
}

// Places her for the flight progress p: a point on the straight line from start to target, plus
// the offset of the jump's profile. The clamp keeps a p of 1.05 from carrying her past the target
// along that line. The position is set first because the reach check below measures from it.
void PhysicsJumpCurveFinish::Step(float p) {
    _progress = p;
    PlayerHandler* player = Player();
    if (!player || _isLanded || !_source) return;
    _source->GetTransform().SetPosition(_start + (_target - _start) * engine::Math::Clamp01(p) + ProfileOffset());
    if (!isJumpSecond && p >= 1 - _defaultJumpTime) {
        // Set even when she is out of reach, so the distance is judged once, on the first step
        // past the threshold. With her at x = 1.5, a landing point at x = 3 is 1.5 away and the
        // clip plays; one at x = 4 is 2.5 away and it does not.
        isJumpSecond = true;
        if (engine::Entity* point = LandingPoint(_numberEndJump))
            if (std::fabs(_source->GetTransform().Position().x - point->GetTransform().Position().x) <= kLandingReach)
                PlayAnimation(AnimationState::TrampolineStop);
    }
    if (p >= kCheckBelowFrom) PlayBelow();
    if (p >= 1) Land();
}

// Ends one hop and decides on the next. With three landing points she is punched and jumps on at
// indexes 0 and 1; the jump towards index 2 uses the final landing lead, and there she goes idle.
// If she is not grounded, the chain ends at once, whatever the index.
void PhysicsJumpCurveFinish::Land() {
    PlayerHandler* player = Player();
    if (!player) return;
    _isLanded = true;
    PlayAnimation(AnimationState::Punch);
    // Held as an int so that an empty list gives count - 1 = -1 and she goes straight to idle.
    // With the unsigned size the subtraction would wrap to a huge number and the chain would go
    // on.
    const int count = static_cast<int>(_obstaclePosition.MultiplyEnd.size());
    const bool grounded = IsControllerGrounded();
    if (grounded && _numberEndJump < count - 1) {
        player->DamagePlayer(_playerSettings->DamagePunchGirl());
        PlayBelow();
        _numberEndJump += 1;
        if (_numberEndJump == count - 1) {
            _defaultJumpTime = jumpSecondFinallTime;
            if (IsControllerGrounded())
                if (auto* camera = _cameraController.Get()) camera->SwitchState(PlayerStates::JumpEnd);
        }
        // When there is no entity for this index, the previous destination stays in force for the
        // next jump.
        if (engine::Entity* point = LandingPoint(_numberEndJump)) {
            const engine::Vec3 at = point->GetTransform().Position();
            _destination = {player->GetTransform().Position().x, at.y, at.z};
        }
        Jump();
        return;
    }
    _stateSwitcher->SwitchState<IdleState>();
}

void PhysicsJumpCurveFinish::PlayBelow() {
    // Not once per flight as on the track: every step of the landing.
    _isChecked = false;
    CheckObjectBelow();
}

// Only the turn towards the camera happens here; Step does the moving.
void PhysicsJumpCurveFinish::LogicUpdate() {
    if (isStartJump) ToRotateMovingForward({0, 0, 0}, kFacingTheCamera);
}

void PhysicsJumpCurveFinish::Stop() {
    _running.Clear();
    if (engine::Rigidbody* body = _rigidbody.Get()) body->SetIsKinematic(false);
    isStartJump = false;
}

// ---- FinishState -------------------------------------------------------------------------------

FinishState::FinishState(PlayerHandler* player, IPlayerStateSwitcher* switcher)
    : BaseState(player, switcher), _rigidbody(player ? player->GetRigitbody() : nullptr) {}

void FinishState::Start(const IDataProvider*) {
    PlayAnimation(AnimationState::Enemy_SexyDance);
    PlayerHandler* player = Player();
    SetRotate(std::make_unique<RotateForwardIdle>(player ? player->RootPlayer() : nullptr, _speedSmooothForward));
    timeWin = engine::Time::TimeSinceStart();
}

void FinishState::LogicUpdate() {
    // She turns to look back against the run, and her horizontal movement is stopped on each step
    // so that speed left from the run does not carry her on.
    ToRotateMovingForward({0, 0, 0}, -engine::Math::Forward);
    StopHorizontally(_rigidbody.Get());
    if (!isWin && engine::Time::TimeSinceStart() - timeWin > durationWin) isWin = true;
}

// ---- FightEnemyState ---------------------------------------------------------------------------

FightEnemyState::FightEnemyState(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                                 std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInput(touchInput),
      _playerSettings(std::move(playerSettings)) {}

void FightEnemyState::Start(const IDataProvider* dataProvider) {
    const float now = engine::Time::TimeSinceStart();
    _timeMove = now;
    PlayerHandler* player = Player();
    if (!player) return;
    _running.Add(player->OnDeadPlayer, this, &FightEnemyState::OnDeadPlayer);
    if (dataProvider) {
        _enemyFightByPlayer = dataProvider->GetData<EnemyFightByPlayer>();
        _isRun = dataProvider->GetData<bool>();
    }
    std::weak_ptr<FightEnemyState*> self = _self;
    if (_enemyFightByPlayer.IsDeath) {
        PlayAnimation(AnimationState::HitFall);
        _isDead = true;
        _lastPunchTime = now;
        // The timer holds the heroine and not this state, so the fatal damage still arrives if the
        // state is left or destroyed during the 0.3 s wait. If the heroine herself is gone,
        // nothing happens.
        engine::Ref<PlayerHandler> heroine(player);
        FunctionTimer::Create(
            [heroine] {
                if (heroine)
                    if (HealthSystem* health = heroine->GetHealthSystem()) health->OnCriticalDamage();
            },
            _durationAnima, "FightEnemyState");
        return;
    }
    FunctionTimer::Create(
        [self] {
            if (auto alive = self.lock()) (*alive)->PlayBump();
        },
        DURATION_PLAY_ANIM_FIGHT, "FightEnemyState");
    _timeAnim = now;
}

void FightEnemyState::PlayBump() {
    PlayAnimation(_enemyFightByPlayer.TypeFightAss == TypeFightAss::Left ? AnimationState::PunchAssLeft
                                                                         : AnimationState::PunchAssRight);
}

// Works from the times stored in Start. A fatal bump throws her back for DurationPunchTime, after
// which nothing here moves her and the death event takes over. A survived one leaves her speed
// alone for the first 0.03 s, then drives her straight on, and after 0.3 s picks the next state.
void FightEnemyState::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    engine::Rigidbody* body = _rigidbody.Get();
    const float now = engine::Time::TimeSinceStart();
    const float clamp = _playerSettings->ClampX();

    if (_isDead && now - _lastPunchTime < _playerSettings->DurationPunchTime()) {
        // Thrown back against the run.
        if (body) body->SetVelocity({0, body->Velocity().y, -_playerSettings->SpeedForcePunch()});
        ClampBodyX(body, -clamp, clamp);
        if (engine::Transform* root = player->RootPlayer()) {
            // At 0.02 s per frame she turns a fifth of the way to the punch direction. The clamp
            // makes a frame longer than 0.1 s a complete turn instead of an overshoot.
            engine::Vec3 forward = engine::Math::Lerp(root->Forward(), _enemyFightByPlayer.DirectionPlayer,
                                                      engine::Math::Clamp01(engine::Time::DeltaTime() * 10));
            forward.x = engine::Math::Clamp(forward.x, -0.3f, 0.3f);
            // Blending two opposite directions can cancel out to almost nothing, and a zero vector
            // gives no direction to face.
            if (glm::length(forward) > 1e-4f) root->SetForward(forward);
        }
        return;
    }

    if (now - _timeAnim > _durationAnima && !_isDead) {
        if (!_isRun) {
            engine::Log::Line("124");
            // Without a payload MovementFinish starts at full speed and opens no new tap phase.
            _stateSwitcher->SwitchState<MovementFinish>();
        } else {
            TouchInput* touch = _touchInput.Get();
            if (touch && touch->GetDirection().x != 0) {
                PlayAnimation(AnimationState::Run);
                _stateSwitcher->SwitchState<PhysicsMovement>();
            } else {
                PlayAnimation(AnimationState::Idle);
                _stateSwitcher->SwitchState<IdleState>();
            }
        }
    }

    if (now - _timeMove > _durationStopMove && !_isDead && body) {
        // Bumping past: straight on for this step.
        const float speed = _isRun ? _playerSettings->SpeedForwardFinish() : _playerSettings->SpeedForward();
        // Sideways speed is zeroed, so steering has no effect while she bumps past; vertical speed
        // is kept for gravity.
        body->SetVelocity({0, body->Velocity().y, speed});
    }
}

// With _isRun set she enters DeadState at once. Otherwise she first gets up, and 0.6 s later
// DeadState is entered with true, which tells it that she died at the finish.
void FightEnemyState::OnDeadPlayer() {
    if (_isRun) {
        _stateSwitcher->SwitchState<DeadState>();
        return;
    }
    PlayAnimation(AnimationState::StandUp);
    std::weak_ptr<FightEnemyState*> self = _self;
    FunctionTimer::Create(
        [self] {
            auto alive = self.lock();
            if (!alive) return;
            FightEnemyState& state = **alive;
            state.PlayAnimation(AnimationState::Idle);
            DataProvider atFinish(true);
            state._stateSwitcher->SwitchState<DeadState>(&atFinish);
        },
        DURATION_PLAY_LOSE, "FightEnemyState");
}

}  // namespace game
