#pragma once
// The heroine in the meta scene: she walks where the on-screen joystick points, turns to face her
// way, and drives the walk hint of the meta tutorial.
#include <memory>

#include "engine/content/record.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/joystick.h"
#include "game/core/enums.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class PlayerAnimations;
class SurfaceSlider;

class PlayerMetaConfig : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;

    float SpeedPlayer() const { return _speedPlayer; }
    void SetSpeedPlayer(float v) { _speedPlayer = v; }
    float SpeedTurn() const { return _speedTurn; }
    void SetSpeedTurn(float v) { _speedTurn = v; }
    float WalkMagnitude() const { return _walkMagnitude; }
    void SetWalkMagnitude(float v) { _walkMagnitude = v; }
    float WalkDontMagnitude() const { return _walkDontMagnitude; }
    void SetWalkDontMagnitude(float v) { _walkDontMagnitude = v; }
    float DurationFirstTutorial() const { return _durationFirstTutorial; }
    void SetDurationFirstTutorial(float v) { _durationFirstTutorial = v; }
    float DurationMoveTutorial() const { return _durationMoveTutorial; }
    void SetDurationMoveTutorial(float v) { _durationMoveTutorial = v; }

private:
    float _speedPlayer = 5;  // units per second
    float _speedTurn = 10;
    float _walkMagnitude = 0.3f;
    float _walkDontMagnitude = 0.1f;
    float _durationFirstTutorial = 0.8f;  // seconds of walking that complete the walk tutorial
    float _durationMoveTutorial = 3;      // seconds standing before the walk hint returns
};

class PlayerMetaController : public engine::Component {
public:
    // "_dynamicJoystick", "_playerMetaConfig", "_rotateTransform", "_playerAnimations"
    void Reflect(engine::Fields& f) override;

    // The heroine whose collider this is, or null.
    static PlayerMetaController* Of(engine::Collider& collider);

    void SetJoystick(engine::Joystick* joystick) { _dynamicJoystick.Reset(joystick); }
    engine::Joystick* GetJoystick() const { return _dynamicJoystick.Get(); }
    AnimationState MetaState() const { return _playerMetaState; }
    // Plots she stands in (a plot keeps the walk hint away).
    void EnterPlot() { ++_plots; }
    void ExitPlot() {
        if (_plots > 0) --_plots;
    }
    int PlotCount() const { return _plots; }

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    const PlayerMetaConfig& Config() const;
    void Play(AnimationState state);
    void ActiveMoveTutorial();
    void DeactiveMoveTutorial();

    engine::Ref<engine::Joystick> _dynamicJoystick;
    std::shared_ptr<const PlayerMetaConfig> _playerMetaConfig;
    engine::Ref<engine::Entity> _rotateTransform;
    engine::Ref<PlayerAnimations> _playerAnimations;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<SurfaceSlider> _surfaceSlider;
    AnimationState _playerMetaState = AnimationState::None;
    float _timeTutorial = 0;
    float _timeTutorialMove = 0;
    int _plots = 0;
};

}  // namespace game
