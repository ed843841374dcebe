/*
 * Moves the heroine through the meta scene and times her walk hint. On each physics step
 * FixedUpdate reads the joystick, projects the direction on the surface, then walks or idles,
 * turns her model and clears sideways velocity. The hint is shown and hidden through events of
 * MetaGameController, guided by two timestamps and the saved tutorial value: 1 means the walk
 * tutorial is running, and enough walking raises it to 2. Plots she stands in hold both timestamps
 * at the present.
 */
#include "game/meta/player_meta.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/joystick.h"
#include "game/core/saves/saves.h"
#include "game/meta/meta_game_controller.h"
#include "game/player/player_animations.h"
#include "game/player/surface_slider.h"

namespace game {

ENGINE_REGISTER_RECORD(PlayerMetaConfig);
ENGINE_REGISTER_COMPONENT(PlayerMetaController);

void PlayerMetaConfig::Reflect(engine::Fields& f) {
    f("_speedPlayer", _speedPlayer)("_speedTurn", _speedTurn)("_walkMagnitude", _walkMagnitude)(
        "_walkDontMagnitude", _walkDontMagnitude)("_durationFirstTutorial", _durationFirstTutorial)(
        "_durationMoveTutorial", _durationMoveTutorial);
}

void PlayerMetaController::Reflect(engine::Fields& f) {
    f("_dynamicJoystick", _dynamicJoystick)("_playerMetaConfig", _playerMetaConfig)("_rotateTransform", _rotateTransform)(
        "_playerAnimations", _playerAnimations);
}

// The entity with the rigidbody is tried first, then the collider's parents, so a collider on a
// child object still leads to her.
PlayerMetaController* PlayerMetaController::Of(engine::Collider& collider) {
    if (engine::Rigidbody* body = collider.AttachedRigidbody())
        if (auto* p = body->GetComponent<PlayerMetaController>()) return p;
    return collider.GetComponentInParent<PlayerMetaController>();
}

const PlayerMetaConfig& PlayerMetaController::Config() const {
    static const PlayerMetaConfig defaults;
    // Callers get a usable reference even with no config assigned; the defaults are shared by all
    // controllers.
    return _playerMetaConfig ? *_playerMetaConfig : defaults;
}

void PlayerMetaController::Awake() {
    _surfaceSlider.Reset(GetComponent<SurfaceSlider>());
    _rigidbody.Reset(GetComponent<engine::Rigidbody>());
    if (!_playerAnimations) _playerAnimations.Reset(GetComponent<PlayerAnimations>());
}

void PlayerMetaController::Start() {
    if (Saves::BuildTutorial().Value() == 1) ActiveMoveTutorial();
    // Both timers begin now; from zero, the time spent before this scene would count as walking or
    // standing.
    _timeTutorial = _timeTutorialMove = float(engine::Time::TimeSinceStart());
}

void PlayerMetaController::ActiveMoveTutorial() {
    if (auto* meta = MetaGameController::Instance()) meta->OnActiveMoveTutorial.Raise();
}

void PlayerMetaController::DeactiveMoveTutorial() {
    if (auto* meta = MetaGameController::Instance()) meta->OnDeactiveMoveTutorial.Raise();
}

void PlayerMetaController::Play(AnimationState state) {
    // FixedUpdate asks for a state on every step, so without this test the animation would be
    // requested again each time.
    if (_playerMetaState == state) return;
    _playerMetaState = state;
    if (_playerAnimations) _playerAnimations->PlayAnimation(state);
}

void PlayerMetaController::FixedUpdate() {
    const PlayerMetaConfig& config = Config();
    const float now = float(engine::Time::TimeSinceStart());
    const engine::Vec2 joy = _dynamicJoystick ? _dynamicJoystick->Direction() : engine::Vec2{0, 0};
    engine::Vec3 d{joy.x, 0, joy.y};
    if (_surfaceSlider) d = _surfaceSlider->Project(d);
    const int tutorial = Saves::BuildTutorial().Value();

    // Once the walk tutorial is over, merely holding the stick hides the hint, even if the push is
    // too weak to walk.
    if (tutorial > 1 && _dynamicJoystick && _dynamicJoystick->IsHeld()) {
        DeactiveMoveTutorial();
        _timeTutorialMove = now;
    }
    const float magnitude = glm::length(d);
    // The first test matters when the threshold is configured as 0: an untouched stick would
    // otherwise count as walking.
    if (magnitude > 0 && magnitude >= config.WalkMagnitude()) {
        _timeTutorialMove = now;
        if (tutorial == 1) {
            // _timeTutorial is the last moment she stood still or was in a plot, so the difference
            // is unbroken walking time. With the default 0.8, standing until 10.0 and then walking
            // completes the tutorial just after 10.8; a pause starts the count again.
            if (now - _timeTutorial > config.DurationFirstTutorial()) {
                Saves::BuildTutorial().SetValue(2);
                DeactiveMoveTutorial();
            }
        } else {
            DeactiveMoveTutorial();
        }
        Play(AnimationState::Run);
        if (_rigidbody) {
            engine::Vec3 step = d * config.SpeedPlayer() * engine::Time::FixedDeltaTime();
            engine::Vec3 p = _rigidbody->Position();
            // The step's height is dropped and the body's own kept, leaving vertical movement to
            // physics.
            _rigidbody->MovePosition({p.x + step.x, p.y, p.z + step.z});
        }
    } else {
        _timeTutorial = now;
        // Raised again on every step while she keeps standing, so listeners have to accept
        // repeats.
        if (now - _timeTutorialMove > config.DurationMoveTutorial()) ActiveMoveTutorial();
        Play(AnimationState::Idle);
    }
    // A plot keeps the walk hint away.
    if (_plots > 0) {
        // Runs after the branches above, so it overrides a hint raised in the same step. Leaving
        // the plot starts both counts afresh.
        _timeTutorial = _timeTutorialMove = now;
        DeactiveMoveTutorial();
    }
    if (_rotateTransform && magnitude > 0) {
        engine::Transform& t = _rotateTransform->GetTransform();
        // The share of the turn made in this step: 0.02 s at speed 10 gives 0.2, a fifth of the
        // way. The clamp prevents overshooting after a long frame.
        const float k = std::clamp(engine::Time::DeltaTime() * config.SpeedTurn(), 0.0f, 1.0f);
        engine::Vec3 forward = t.Forward() + (glm::normalize(d) - t.Forward()) * k;
        forward.y = 0;
        // Turning to the opposite direction can cancel the vector to almost nothing, and
        // normalising that would give no valid rotation.
        if (glm::length(forward) > 1e-4f) t.SetRotation(engine::Math::LookRotation(glm::normalize(forward)));
    }
    if (_rigidbody) {
        engine::Vec3 v = _rigidbody->Velocity();
        // Walking goes through MovePosition, so sideways velocity left by collisions is removed,
        // while falling speed stays.
        _rigidbody->SetVelocity({0, v.y, 0});
    }
}

}  // namespace game
