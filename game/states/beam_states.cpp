/*
 * Runs two ways of crossing beams. BeamMovement steers to the start point from its data, then
 * swaps its movement helper for the beam walk and lets TiltStep update the balance; it leaves for
 * FallMovementState when she tips over, or for PhysicsMovement once past the end.
 * BeamRotateMovement moves straight ahead, spins a part of the model in LogicLateUpdate and hops
 * sideways on swipes; its Stop unlocks the camera and puts the part's rotation back. Both states
 * build their helpers in Start.
 */
#include "game/states/beam_states.h"

#include <cmath>

#include "engine/camera/virtual_camera.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/player/camera_controller.h"
#include "game/player/player_handler.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"
#include "game/states/beam_rig.h"
#include "game/states/fall_states.h"
#include "game/states/idle_state.h"
#include "game/states/physics_movement.h"

namespace game {

ENGINE_REGISTER_KIND_WITH(BaseState, BeamMovement, [](const StateSetup& s) {
    return std::make_unique<BeamMovement>(s.player, s.switcher, s.camera, s.touchInput, s.settings);
});
ENGINE_REGISTER_KIND_WITH(BaseState, BeamRotateMovement, [](const StateSetup& s) {
    return std::make_unique<BeamRotateMovement>(s.player, s.switcher, s.touchInput, s.camera, s.settings);
});

namespace {
constexpr float kBeamCameraDamping = 0.1f;

// Height is left out, so only distance on the ground plane counts: points 3 apart in x and 4 apart
// in z are 5 apart whatever their y.
float GroundDistance(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

// ---- BeamMovement ----------------------------------------------------------------------------

BeamMovement::BeamMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, CameraController*,
                           TouchInput* touchInput, std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _surfaceSlider(player ? player->GetSurfaceSlider() : nullptr),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInput(touchInput),
      _playerSettings(std::move(playerSettings)),
      _beamFX(player ? player->GetComponentInChildren<BeamFx>(true) : nullptr) {
    // Read through the member, because the parameter has been moved from. These speeds are taken
    // at construction, while the tilt limit and the constant drift speed are read from the
    // settings during each step.
    _speedSide = _playerSettings->SpeedSideBeam();
    _speedSideAngleTouch = _playerSettings->SpeedTouchAngleSideBeam();
    _speedForward = _playerSettings->SpeedForward();
}

void BeamMovement::Start(const IDataProvider* dataProvider) {
    PlayerHandler* player = Player();
    if (!player) return;
    if (dataProvider) _obstaclePosition = dataProvider->GetData<ObstaclePosition>();
    SetRotate(std::make_unique<RotateForward>(player->RootPlayer(), _speedSmooothForward));
    if (_rotateForward) _rotateForward->SetPositionOld(player->GetTransform().Position());
    _anglePlayer = 0;
    // Two times in three the first drift goes to the left.
    _directionAngle = engine::Random::Range(-1, 2) <= 0 ? -1 : 1;
    GameEvents::OnBeamStart.Raise(*player);
    _IsStartPositoin = false;
    SetMovement(std::make_unique<MovePoint>(_surfaceSlider.Get(), _rigidbody.Get()));
}

void BeamMovement::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    const engine::Vec3 here = player->GetTransform().Position();
    // Reaching the start point, or already past it, begins the walk.
    if (!_IsStartPositoin &&
        (GroundDistance(here, _obstaclePosition.StartPosition) < AT_START || here.z >= _obstaclePosition.StartPosition.z)) {
        // Latched for this activation, so the helper is swapped and the walk animation started
        // once.
        _IsStartPositoin = true;
        _speedForward = _playerSettings->SpeedForwardBeam();
        PlayAnimation(AnimationState::BeamWalk);
        SetMovement(std::make_unique<MoveBeam>(_surfaceSlider.Get(), _rigidbody.Get(), _obstaclePosition));
    }
    const engine::Vec3 direction = _IsStartPositoin
                                       ? engine::Math::Forward
                                       : engine::Math::Normalized(_obstaclePosition.StartPosition - here);
    // The walk passes the state's side speed as forward speed and its forward speed as side speed.
    Movement(direction, _speedSide, _speedForward);
    if (!_IsStartPositoin) {
        ToRotateMovingForward(_movement ? _movement->CurrentOffset() : engine::Vec3{0, 0, 0}, engine::Math::Forward);
        return;
    }
    const bool nearEnd = GroundDistance(here, _obstaclePosition.EndPosition) <= NEAR_END;
    // A tip-off has already switched states and run this state's Stop, so nothing below may run:
    // it could switch a second time.
    if (TiltStep(nearEnd)) return;
    if (here.z > _obstaclePosition.EndPosition.z) {
        // Off the beam standing straight.
        _anglePlayer = 0;
        if (engine::Transform* root = player->RootPlayer()) root->SetEulerAngles({0, 0, 0});
        PlayAnimation(AnimationState::Run);
        _stateSwitcher->SwitchState<PhysicsMovement>();
    }
}

bool BeamMovement::TiltStep(bool nearEnd) {
    PlayerHandler* player = Player();
    const float t = engine::Time::DeltaTime();
    if (nearEnd) {
        // Each step takes off a tenth of the tilt: 20 becomes 18, then 16.2. The tilt was under
        // the limit before and only shrinks here, so she cannot tip.
        _anglePlayer = engine::Math::Lerp(_anglePlayer, 0.0f, 0.1f);
    } else {
        const BeamFx* fx = _beamFX.Get();
        TouchInput* touch = _touchInput.Get();
        const float drag = touch ? touch->GetDelta().x : 0;
        // Both curves are looked up by the signed tilt, so they must cover both sides of zero.
        // With a curve value of 5, a drag of 10 and a step of 0.02 s, the tilt drops by 1 degree.
        _anglePlayer -= (fx ? fx->XAnimation.Evaluate(_anglePlayer) : 0) * (drag * t);
        _speedSideAngle =
            engine::Math::Lerp(_speedSideAngle, fx ? fx->XAngleAnimation.Evaluate(_anglePlayer) : 0.0f, t * 10);
        // This constant drift pauses while the player holds a touch; the curve-driven drift on the
        // next line does not.
        if (!engine::Input::GetMouseButton(0)) _anglePlayer += t * _playerSettings->SpeedAngleSideBeam() * _directionAngle;
        _anglePlayer += t * _speedSideAngle * _directionAngle;
    }
    // The drift follows the side she leans to, so with positive speeds a tilt left alone keeps
    // growing, and a drag across zero turns the drift round. Zero counts as the right-hand side.
    _directionAngle = _anglePlayer >= 0 ? 1 : -1;
    engine::Transform* root = player->RootPlayer();
    if (root) root->SetEulerAngles({0, 0, _anglePlayer});
    if (std::fabs(_anglePlayer) < _playerSettings->AngleBeam()) return false;

    // Tipped off: the beam lets her go for good.
    if (engine::Collider* beam = _obstaclePosition.ColliderObstacle.Get()) {
        if (GameAssets* assets = GameAssets::Instance(); assets && assets->PMSLide) beam->SetMaterial(assets->PMSLide);
        // With the collider off, neither her body nor the downward ground rays meet the beam, so
        // she drops past it.
        beam->SetEnabled(false);
    }
    PlayAnimation(_anglePlayer >= 0 ? AnimationState::BeamFallRight : AnimationState::BeamFallLeft);
    if (auto* rig = player->BeamFall()) {
        rig->Fall();
        rig->Rotate();
    }
    // A local is enough, because the switch starts the next state before it returns, and that
    // state copies the flag in Start.
    DataProvider noSteering(false);
    _stateSwitcher->SwitchState<FallMovementState>(&noSteering);
    return true;
}

void BeamMovement::Stop() {
    _speedSideAngle = 0;
    _IsStartPositoin = false;
    GameEvents::OnBeamStop.Raise();
}

void BeamMovement::FinishLogic() {
    PlayAnimation(AnimationState::Idle);
    _stateSwitcher->SwitchState<IdleState>();
}

// ---- BeamRotateMovement ----------------------------------------------------------------------

BeamRotateMovement::BeamRotateMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                                       CameraController* camera, std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _playerSettings(std::move(playerSettings)),
      _surfaceSlider(player ? player->GetSurfaceSlider() : nullptr),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInput(touchInput),
      _cameraController(camera) {
    _speedForward = _playerSettings->SpeedForwardBeamsRotate();
    _clampLeft = -_playerSettings->ClampX();
    _clampRight = _playerSettings->ClampX();
    _speedRotate = _playerSettings->RotateBeamsSpeed();
}

// Looks up the first child of the model root on each call. It is null when there is no player,
// model or child, so callers must test it.
engine::Transform* BeamRotateMovement::RollingPart() const {
    PlayerHandler* player = Player();
    engine::Transform* model = player ? player->RootSkinPlayer() : nullptr;
    return model && model->ChildCount() > 0 ? &model->GetChild(0) : nullptr;
}

void BeamRotateMovement::Start(const IDataProvider*) {
    PlayerHandler* player = Player();
    if (!player) return;
    PlayAnimation(AnimationState::Roll);
    // Saved before the first turn, since LogicLateUpdate builds on it. A restart keeps it right,
    // because Stop puts the rotation back before Start reads it.
    if (engine::Transform* part = RollingPart()) _rollRest = part->LocalRotation();
    SetRotate(std::make_unique<RotateForwardIdle>(player->RootPlayer(), _speedSmooothForward));
    if (TouchInput* touch = _touchInput.Get()) _running.Add(touch->SwipeEnd, this, &BeamRotateMovement::OnSwipe);
    if (CameraController* camera = _cameraController.Get()) {
        camera->LockXPositionCamera();
        if (auto* main = camera->MainCamera()) main->damping.x = kBeamCameraDamping;
    }
    SetMovement(std::make_unique<MovePhysics>(_surfaceSlider.Get(), _touchInput.Get(), _rigidbody.Get(), *_playerSettings));
}

void BeamRotateMovement::LogicUpdate() {
    ToRotateMovingForward({0, 0, 0}, engine::Math::Forward);
    Movement(engine::Math::Forward, _speedForward, 0);
}

void BeamRotateMovement::LogicLateUpdate() {
    // Counts turns and is not reset by Start, so a new roll picks up the old phase. At speed 2,
    // 0.6 s adds 1.2 turns; from zero, the whole turn drops out and 0.2 becomes 72 degrees.
    _timeRotate += engine::Time::DeltaTime() * _speedRotate;
    if (engine::Transform* part = RollingPart())
        part->SetLocalRotation(_rollRest * engine::Math::AngleAxis(std::fmod(_timeRotate, 1.0f) * 360.0f, engine::Math::Right));
}

void BeamRotateMovement::OnSwipe(float side) {
    engine::Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    float step = _playerSettings->SwipeDeltaOffset() * engine::Math::Sign(side);
    const engine::Vec3 p = body->Position();
    // The landing point must keep EDGE clear of both limits. With limits of 2 and a step of 1.5, a
    // hop right from 0 reaches 1.5 and passes with 1.7; from 1 it would reach 2.5, so it is
    // dropped, not shortened.
    if (p.x + step + EDGE > _clampRight || p.x + step - EDGE <= _clampLeft) step = 0;
    if (step == 0) return;
    body->SetPosition({p.x + SideStepRoom(*body, step), p.y, p.z});
}

void BeamRotateMovement::Stop() {
    _running.Clear();
    if (CameraController* camera = _cameraController.Get()) {
        camera->NotLockXPositionCamera();
        if (auto* main = camera->MainCamera()) main->damping.x = 0;
    }
    // She stops rolling with the state.
    if (engine::Transform* part = RollingPart()) part->SetLocalRotation(_rollRest);
}

}  // namespace game
