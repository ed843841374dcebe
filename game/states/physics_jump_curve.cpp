/*
 * Flies the heroine through a timed jump and picks what follows it. Start copies the obstacle
 * record and chooses animations, height and profile by the kind of jump; Jump then starts the
 * JumpFx profile and a timeline that calls Step with the progress p. Step adds the profile's
 * offset to the line from _start to _target and turns it into a body velocity, while LogicUpdate
 * shifts _target.x by the finger. At p of 1 Land calls Jump again for a further landing point or
 * switches state. Callbacks reach the state through _self, which the destructor empties.
 */
#include "game/states/physics_jump_curve.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/core/scheduling.h"
#include "game/obstacles/fans.h"
#include "game/player/camera_controller.h"
#include "game/player/player_handler.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"
#include "game/states/beam_states.h"
#include "game/states/jump_fx.h"
#include "game/states/physics_movement.h"
#include "game/states/slide_movement.h"

namespace game {

ENGINE_REGISTER_KIND_WITH(BaseState, PhysicsJumpCurve, [](const StateSetup& s) {
    return std::make_unique<PhysicsJumpCurve>(s.player, s.switcher, s.touchInput, s.camera, s.settings);
});

namespace {
constexpr float kJumpHeight = 2;
// A share of the flight, not a time: a high fan's landing animation starts at p of 1 - 0.05 =
// 0.95, where the usual 0.2 starts it at 0.8.
constexpr float kHighFanJumpTime = 0.05f;
constexpr float kLandingPointReach = 2;  // her x within this of a landing point's x plays its landing
constexpr float kLowFanLieDown = 1.5f;
}  // namespace

PhysicsJumpCurve::PhysicsJumpCurve(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                                   CameraController* cameraController,
                                   std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _source(player ? &player->GetEntity() : nullptr),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _fx(player ? player->GetComponentInChildren<JumpFx>(true) : nullptr),
      _fanFx(player ? player->GetComponentInChildren<FanFx>(true) : nullptr),
      _touchInpit(touchInput),
      _cameraController(cameraController),
      _playerSettings(std::move(playerSettings)) {}

// Callbacks hold a copy of the shared pointer, so the cell outlives the state; emptying it makes a
// late timeline step or timer do nothing instead of touching a dead object.
PhysicsJumpCurve::~PhysicsJumpCurve() { *_self = nullptr; }

// Low means the record's figure is strictly below MaxXP; a fan at exactly MaxXP counts as high.
bool PhysicsJumpCurve::IsLowFan() const {
    return _typeJump == TypeObstaclePositiv::JumpFan && _obstaclePosition.MoreThenPlayerHealth < _playerSettings->MaxXP();
}

void PhysicsJumpCurve::Start(const IDataProvider* dataProvider) {
    PlayerHandler* player = Player();
    if (!player) return;
    if (auto* body = _rigidbody.Get()) body->SetVelocity({0, 0, 0});
    auto rotate = std::make_unique<RotateForward>(player->RootPlayer(), _speedSmooothForward);
    _isMoveSide = false;
    _running.Add(player->OnDeadPlayer, [this] { _running.Clear(); });
    _numberEndJump = 0;
    rotate->SetPositionOld(player->GetTransform().Position());
    SetRotate(std::move(rotate));
    _defaultJumpTime = jumpSecondTime;

    if (dataProvider) {
        _obstaclePosition = dataProvider->GetData<ObstaclePosition>();
        const engine::Vec3 here = player->GetTransform().Position();
        // She keeps her own x and takes y and z from the record, so an off-centre runner flies
        // straight ahead; the beam jump below replaces this with the full end position.
        _destination = {here.x, _obstaclePosition.EndPosition.y, _obstaclePosition.EndPosition.z};
        _duration = _obstaclePosition.Duration;
        _typeJump = _obstaclePosition.TypeObstacle;
        if (JumpFx* fx = _fx.Get()) _jumpCurve = fx->YAnimation();
    }

    JumpFx* fx = _fx.Get();
    switch (_typeJump) {
        case TypeObstaclePositiv::JumpSlide:
            _animationStateStart = AnimationState::SlideChute_Begin;
            _animationStateEnd = AnimationState::None;
            if (fx) fx->SetHeight(kJumpHeight);
            _isSlide = true;
            break;
        case TypeObstaclePositiv::JumpBeams:
            _animationStateStart = AnimationState::TrampolineStart;
            _animationStateEnd = AnimationState::None;
            if (fx) fx->SetHeight(kJumpHeight);
            _destination = _obstaclePosition.EndPosition;
            if (auto* camera = _cameraController.Get()) camera->SwitchState(PlayerStates::BeamRotateMovement);
            break;
        case TypeObstaclePositiv::JumpFan: {
            const bool low = IsLowFan();
            _animationStateStart = low ? AnimationState::FallFan : AnimationState::TrampolineStart;
            _animationStateEnd = low ? AnimationState::FallFrontJump : AnimationState::TrampolineStop;
            if (FanFx* fan = _fanFx.Get()) {
                if (fx) fx->SetHeight(fan->HeightAnimation.Evaluate(player->GetWeight()));
                _jumpCurve = fan->DirectionFanAnimation;
            }
            if (!low) _defaultJumpTime = kHighFanJumpTime;
            break;
        }
        default:
            _animationStateStart = _isSlide ? AnimationState::SlideChute_End : AnimationState::TrampolineStart;
            _animationStateEnd = AnimationState::TrampolineStop;
            if (fx) fx->SetHeight(kJumpHeight);
            break;
    }
    if (_animationStateStart != AnimationState::None) PlayAnimation(_animationStateStart);
    Jump();
}

// Begins one flight, and Land calls it again for a bounce. It clears the per-flight flags but
// keeps _isMoveSide, so after a bounce she can steer from the first step instead of waiting for p
// of 0.1.
void PhysicsJumpCurve::Jump() {
    isJumpSecond = false;
    _isAnimate = false;
    _isChecked = false;
    _isLanded = false;
    _target = _destination;
    if (!_source) return;
    _start = _source->GetTransform().Position();
    if (JumpFx* fx = _fx.Get()) fx->PlayAnimations(_source->GetTransform(), _duration, _jumpCurve);
    std::shared_ptr<PhysicsJumpCurve*> self = _self;
    _pureAnimation.Play(_duration, [self](float p) {
        if (*self) (*self)->Step(p);
        return TransformChanges{};
    });
}

engine::Vec3 PhysicsJumpCurve::ProfileOffset() const {
    const JumpFx* fx = _fx.Get();
    return fx ? fx->Animation().LastChanges().Position : engine::Vec3{0, 0, 0};
}

engine::Entity* PhysicsJumpCurve::LandingPoint(int index) const {
    const auto& points = _obstaclePosition.MultiplyEnd;
    if (index < 0 || index >= static_cast<int>(points.size())) return nullptr;
    return points[static_cast<std::size_t>(index)].Get();
}

// The velocity is the missing distance over the step: 0.3 units to go in a step of 0.02 gives 15.
// A step of zero is refused, as the division would give an infinite speed.
void PhysicsJumpCurve::DriveTo(engine::Vec3 position) const {
    engine::Rigidbody* body = _rigidbody.Get();
    const float step = engine::Time::DeltaTime();
    if (!body || !(step > 0)) return;
    body->SetVelocity((position - body->Position()) / step);
}

void PhysicsJumpCurve::Step(float p) {
    _progress = p;
    PlayerHandler* player = Player();
    if (!player || _isLanded) return;
    const float t = engine::Math::Clamp01(p);
    const engine::Vec3 offset = ProfileOffset();
    engine::Vec3 position = _start + (_target - _start) * t + offset;
    // Outside beam jumps x is taken whole from _target, not blended from _start, so steering
    // applies at once; blended, only half of it would show at p of 0.5.
    if (_typeJump != TypeObstaclePositiv::JumpBeams) position.x = _target.x + offset.x;
    DriveTo(position);

    const int count = static_cast<int>(_obstaclePosition.MultiplyEnd.size());
    // Tested one time per flight: isJumpSecond is set even when she is too far to the side, so
    // drifting back over the point later plays nothing. With three points, the landings at 0 and 1
    // play TrampolineGround and the one at 2 plays the end animation.
    if (!isJumpSecond && p >= 1 - _defaultJumpTime && count > 0) {
        isJumpSecond = true;
        if (engine::Entity* point = LandingPoint(_numberEndJump);
            point && std::fabs(player->GetTransform().Position().x - point->GetTransform().Position().x) <= kLandingPointReach) {
            if (_numberEndJump < count - 1) PlayAnimation(AnimationState::TrampolineGround);
            else if (_animationStateEnd != AnimationState::None) PlayAnimation(_animationStateEnd);
        }
    }
    if (p >= 0.1f) {
        if (_typeJump != TypeObstaclePositiv::JumpBeams) _isMoveSide = true;
        if (IsLowFan() && !_isAnimate) {
            _isAnimate = true;
            if (_animationStateEnd != AnimationState::None) PlayAnimation(_animationStateEnd);
        }
    }
    if (p >= 0.8f && _typeJump == TypeObstaclePositiv::JumpFan)
        if (auto* camera = _cameraController.Get()) camera->SwitchState(PlayerStates::JumpEnd);
    if (p >= 0.92f) CheckObjectBelow();
    if (p >= 1) Land();
}

void PhysicsJumpCurve::Land() {
    PlayerHandler* player = Player();
    if (!player) return;
    // Set first, so that a further timeline step neither drives her nor lands her twice; Jump
    // clears it when a bounce follows.
    _isLanded = true;
    if (!IsControllerGrounded()) {
        // Nothing under her: running falls at once.
        _stateSwitcher->SwitchState<PhysicsMovement>();
        return;
    }
    const int count = static_cast<int>(_obstaclePosition.MultiplyEnd.size());
    // Bounces while landing points remain. With three, the first landing raises the index from 0
    // to 1, the second to 2, and the third goes on to the next state, so the bounces cost damage
    // twice. With none or one the test fails at once (0 < -1, 0 < 0).
    if (_numberEndJump < count - 1) {
        player->DamagePlayer(_obstaclePosition.Damage);
        CheckObjectBelow();
        _numberEndJump += 1;
        if (_numberEndJump == count - 1) {
            _defaultJumpTime = jumpSecondFinallTime;
            if (auto* camera = _cameraController.Get()) camera->SwitchState(PlayerStates::JumpEnd);
        }
        const engine::Vec3 here = player->GetTransform().Position();
        if (engine::Entity* point = LandingPoint(_numberEndJump)) {
            const engine::Vec3 at = point->GetTransform().Position();
            _destination = {here.x, at.y, at.z};
        }
        Jump();
        return;
    }
    _isMoveSide = false;
    switch (_typeJump) {
        case TypeObstaclePositiv::JumpSlide: _stateSwitcher->SwitchState<SlideMovement>(); break;
        case TypeObstaclePositiv::JumpBeams: _stateSwitcher->SwitchState<BeamRotateMovement>(); break;
        case TypeObstaclePositiv::JumpFan:
            if (IsLowFan()) {
                // Blown over: she lies a moment before running on.
                if (auto* body = _rigidbody.Get()) body->SetVelocity({0, body->Velocity().y, 0});
                PlayAnimation(AnimationState::FallFrontStandUp);
                player->DamagePlayer(_obstaclePosition.Damage);
                std::shared_ptr<PhysicsJumpCurve*> self = _self;
                // This state stays current while she lies there. The timer takes the cell, not the
                // state itself, and acts only if the state still exists and is still current, so a
                // switch made in those 1.5 seconds is not overridden.
                FunctionTimer::Create(
                    [self] {
                        PhysicsJumpCurve* state = *self;
                        if (!state || state->_stateSwitcher->GetCurrentState() != state) return;
                        state->PlayAnimation(AnimationState::Run);
                        state->_stateSwitcher->SwitchState<PhysicsMovement>();
                    },
                    kLowFanLieDown);
                break;
            }
            [[fallthrough]];
        default:
            PlayAnimation(AnimationState::Run);
            _stateSwitcher->SwitchState<PhysicsMovement>();
            break;
    }
}

void PhysicsJumpCurve::CheckObjectBelow() {
    PlayerHandler* player = Player();
    if (_isChecked || !player) return;
    engine::Collider* collider = player->GetCollider();
    if (!collider) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(collider->GetBounds().center, -engine::Math::Up, hit, RAYCAST_LENGHT,
                                  player->GetLayerMask(), engine::QueryTriggerInteraction::Ignore) ||
        !hit.entity)
        return;
    // The collider may sit on a child of the animated object, so the parents are searched too. A
    // miss returns before _isChecked is set, leaving the next step free to try again.
    engine::Animator* animator = hit.entity->GetComponent<engine::Animator>();
    if (!animator) animator = hit.entity->GetComponentInParent<engine::Animator>();
    if (!animator) return;
    _isChecked = true;
    if (_obstaclePosition.isVibro)
        if (auto haptic = _playerSettings->VibrationConfigTrampoline()) haptic->Vibrate();
    animator->SetTrigger("Play");
}

void PhysicsJumpCurve::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player || !_isMoveSide) return;
    engine::Rigidbody* body = _rigidbody.Get();
    TouchInput* touch = _touchInpit.Get();
    if (!body || !touch) return;
    const float screenWidth = static_cast<float>(engine::World::Get().ScreenWidth());
    const float factor = SteeringFactor(touch->GetStartMouseDelta().x, _playerSettings->ScreenWidth(), screenWidth);
    const float x = touch->GetDelta().x * factor * _playerSettings->SpeedSideJump() * engine::Time::DeltaTime();
    // Measured from where the body really is, not from the last target, so pushing against a wall
    // stores up no sideways distance. With a limit of 3, a body at 2.9 and a step of 0.2 gives 3,
    // not 3.1.
    const float clamp = _playerSettings->ClampX();
    // The flight's own step carries her to the steered x.
    _target.x = engine::Math::Clamp(body->Position().x + x, -clamp, clamp);
    if (_progress < 1) ToRotateMovingForward({x, 0, 0}, engine::Math::Forward);
}

// One full turn per flight: p of 0.25 gives 90 degrees, and 1 gives 360, upright again. A bounce
// starts a new turn.
void PhysicsJumpCurve::LogicLateUpdate() {
    if (!_obstaclePosition.isRotate) return;
    if (PlayerHandler* player = Player())
        if (engine::Transform* model = player->RootSkinPlayer())
            model->SetLocalRotation(engine::Math::AngleAxis(_progress * 360.0f, engine::Math::Right));
}

void PhysicsJumpCurve::Stop() {
    PureAnimation::Stop();
    _running.Clear();
    if (auto* body = _rigidbody.Get()) body->SetIsKinematic(false);
    _isMoveSide = true;
    // A somersault cut short would leave her upside down.
    if (_obstaclePosition.isRotate)
        if (PlayerHandler* player = Player())
            if (engine::Transform* model = player->RootSkinPlayer()) model->SetLocalRotation(engine::Quat{1, 0, 0, 0});
}

}  // namespace game
