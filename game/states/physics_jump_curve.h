#pragma once
// A jump along an authored path (trampolines, fans, the jumps onto and off a slide, onto rolling
// beams): she flies from where she is to the record's landing point over its duration, the jump
// profile of her JumpFx lifting her, may steer sideways in the air, and bounces on to each further
// landing point at the record's damage before she goes on in the state the kind of jump leads to.
#include <memory>

#include "engine/content/curve.h"
#include "game/obstacles/contracts.h"
#include "game/player/player_settings.h"
#include "game/states/base_state.h"
#include "game/states/pure_animation.h"

namespace engine {
class Rigidbody;
}

namespace game {

class TouchInput;
class CameraController;
class JumpFx;
class FanFx;

class PhysicsJumpCurve : public BaseState {
public:
    static constexpr float RAYCAST_LENGHT = 10;

    PhysicsJumpCurve(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                     CameraController* cameraController, std::shared_ptr<const PlayerSettings> playerSettings);
    ~PhysicsJumpCurve() override;
    SNACK_STATE_ID(PhysicsJumpCurve)

    void Start(const IDataProvider* dataProvider) override;  // ObstaclePosition payload
    void Stop() override;
    void LogicLateUpdate() override;
    void LogicUpdate() override;
    void FinishLogic() override {}

    // Flies from where she is now to `_destination` over `_duration`.
    virtual void Jump();

    float Progress() const { return _progress; }
    int NumberEndJump() const { return _numberEndJump; }
    TypeObstaclePositiv TypeJump() const { return _typeJump; }
    engine::Vec3 Destination() const { return _destination; }
    engine::Vec3 Target() const { return _target; }
    float Duration() const { return _duration; }
    bool IsMoveSide() const { return _isMoveSide; }
    bool IsSlide() const { return _isSlide; }
    AnimationState AnimationStart() const { return _animationStateStart; }
    AnimationState AnimationEnd() const { return _animationStateEnd; }
    // A fan jump of a fan she is too light for: she is blown over and lies down after it.
    bool IsLowFan() const;

protected:
    // One step of the flight at progress p (the own timeline's body).
    virtual void Step(float p);
    // The flight reached its end.
    virtual void Land();
    // Gives the body the velocity that brings it to `position` by the end of this physics step,
    // so that solid geometry still stops her.
    void DriveTo(engine::Vec3 position) const;
    // Bounces the trampoline below her, once per jump (the ray hits a body with an animator).
    void CheckObjectBelow();
    // The landing point `index` of the record, or null.
    engine::Entity* LandingPoint(int index) const;
    engine::Vec3 ProfileOffset() const;

    float _speedSmooothForward = 13;
    float _duration = 0;
    engine::Ref<engine::Entity> _source;
    engine::Ref<engine::Rigidbody> _rigidbody;
    PureAnimation _pureAnimation;
    engine::Ref<JumpFx> _fx;
    engine::Ref<FanFx> _fanFx;
    engine::Ref<TouchInput> _touchInpit;
    engine::Ref<CameraController> _cameraController;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    engine::Vec3 _destination{0, 0, 0};
    engine::Vec3 _target{0, 0, 0};
    engine::Vec3 _start{0, 0, 0};  // where the current flight began
    ObstaclePosition _obstaclePosition;
    float jumpSecondTime = 0.2f;
    float jumpSecondFinallTime = 0.1f;
    bool isJumpSecond = false;  // the landing animation of this flight has been played
    int _numberEndJump = 0;
    float _progress = 0;
    TypeObstaclePositiv _typeJump = TypeObstaclePositiv::Jump;
    AnimationState _animationStateStart = AnimationState::TrampolineStart;
    AnimationState _animationStateEnd = AnimationState::TrampolineStop;
    engine::AnimationCurve _jumpCurve;
    float _defaultJumpTime = 0.2f;
    bool _isMoveSide = false;
    bool _isSlide = false;
    bool _isAnimate = false;   // a low fan's end animation has been played
    bool _isChecked = false;   // the object below has bounced in this flight
    bool _isLanded = false;    // this flight's end has been handled
    // Lets timelines and timers find out that the state is gone.
    std::shared_ptr<PhysicsJumpCurve*> _self = std::make_shared<PhysicsJumpCurve*>(this);
};

}  // namespace game
