/*
 * Moves the player down a slide. Start installs the movement and rotation strategies, sets the
 * slide animation and starts the damage clock. Each LogicUpdate first deals damage when it is due,
 * then builds one offset from the finger, the slope and the forward speed, moves the body, clamps
 * it sideways and tilts her to the surface. Stop clears the animation flag.
 */
#include "game/states/slide_movement.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/player/camera_controller.h"
#include "game/player/player_animations.h"
#include "game/player/player_fx.h"
#include "game/player/player_handler.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"

namespace game {

// Needs its own factory because this state takes touch input, camera and settings besides the
// player and switcher.
ENGINE_REGISTER_KIND_WITH(BaseState, SlideMovement, [](const StateSetup& s) {
    return std::make_unique<SlideMovement>(s.player, s.switcher, s.touchInput, s.camera, s.settings);
});

SlideMovement::SlideMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                             CameraController* camera, std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _playerSettings(std::move(playerSettings)),
      _surfaceSlider(player ? player->GetSurfaceSlider() : nullptr),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInpit(touchInput),
      _cameraController(camera),
      _playerFx(player ? player->GetPlayerFx() : nullptr) {
    // The settings pointer must not be null here. Speeds and limits are copied once, so settings
    // replaced later do not reach an existing state.
    _screenoffset = _playerSettings->ScreenWidth();
    _speedSide = _playerSettings->SpeedSideSlide();
    _speedForward = _playerSettings->SpeedForwardSlide();
    _clampLeft = -_playerSettings->ClampX();
    _clampRight = _playerSettings->ClampX();
}

// Feeds the animator a value read from a curve at her current weight. It is called on entry and
// after each damage tick, so the pose is refreshed at those moments and not every frame.
void SlideMovement::SetAssSize() const {
    PlayerHandler* player = Player();
    const PlayerFx* fx = _playerFx.Get();
    if (!player || !fx) return;
    if (auto* animations = player->ToPlayerAnimations())
        animations->ChangeFloatValueAnimation(AnimationParametrs::AssSize, fx->OffsetYAssSlide().Evaluate(player->GetWeight()));
}

void SlideMovement::Start(const IDataProvider*) {
    PlayerHandler* player = Player();
    if (!player) return;
    SetMovement(std::make_unique<MovePhysics>(_surfaceSlider.Get(), _touchInpit.Get(), _rigidbody.Get(), *_playerSettings));
    SetRotate(std::make_unique<RotateSlerp>(_surfaceSlider.Get(), player->RootPlayer(), _playerSettings->SpeedRotateSlide()));
    // The clock starts on entry, so the first damage comes only after a full interval on the
    // slide.
    _timePerDamage = engine::Time::TimeSinceStart();
    if (auto* animations = player->ToPlayerAnimations()) animations->PlayAnimationBool(AnimationState::IsSlide, true);
    SetAssSize();
}

void SlideMovement::LogicUpdate() {
    PlayerHandler* player = Player();
    if (!player) return;
    const float now = engine::Time::TimeSinceStart();
    if (now - _timePerDamage > _playerSettings->DurationDamageSlide()) {
        player->DamagePlayer(_playerSettings->DamageSlide());
        // Restarts from the present moment instead of adding the interval. With an interval of 1 s
        // and a hit at 1.02 s, the next one falls due after 2.02 s, and a long frame deals one
        // hit, not several.
        _timePerDamage = now;
        SetAssSize();
    }

    TouchInput* touch = _touchInpit.Get();
    SurfaceSlider* slider = _surfaceSlider.Get();
    const engine::Vec3 d = engine::Math::Normalized(touch ? touch->GetDirection() : engine::Vec3{0, 0, 0});
    // Projecting the finger's direction onto the surface shows whether she steers down or up the
    // slope; only the sign of y matters below.
    float y = (slider ? slider->Project(d) : d).y;
    const float screenWidth = static_cast<float>(engine::World::Get().ScreenWidth());
    const float factor = SteeringFactor(touch ? touch->GetStartMouseDelta().x : 0, _screenoffset, screenWidth);
    float forwardFactor = 1;
    // Downhill, y is replaced by a fixed setting. Uphill, it only selects the forward multiplier,
    // and the min below then drops the upward part. At exactly 0, as with no touch input, neither
    // applies.
    if (y < 0) y = _playerSettings->SpeedForwardDown();
    else if (y != 0) forwardFactor = _playerSettings->MultiplayForward();
    const float step = engine::Time::DeltaTime();
    const engine::Vec3 offset{(touch ? touch->GetDelta().x : 0) * factor * _speedSide * step, std::min(y, 0.0f),
                              forwardFactor * _speedForward * step};
    MoveBodyBy(_rigidbody.Get(), slider, offset);
    // Clamped after the move, so the limits hold for the position she has just reached.
    ClampBodyX(_rigidbody.Get(), _clampLeft, _clampRight);
    // RotateSlerp ignores the offset; passing the up axis makes it use the turn from upright to
    // the surface normal.
    ToRotateMovingForward(offset, engine::Math::Up);
}

void SlideMovement::Stop() {
    if (PlayerHandler* player = Player())
        if (auto* animations = player->ToPlayerAnimations()) animations->PlayAnimationBool(AnimationState::IsSlide, false);
}

}  // namespace game
