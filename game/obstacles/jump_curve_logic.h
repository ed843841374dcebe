#pragma once
// The finish rival's flight: from where she stands to a point ahead (and a little above the
// ground), lifted by the jump profile of her JumpFx, tumbling head over heels as she goes. It can
// slow down near its end and be cut short.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/states/pure_animation.h"

namespace game {

class JumpFx;

class JumpCurveLogic : public engine::Component {
public:
    // "hips", "_heightOffset", "_speedPure", "_slowPercent"
    void Reflect(engine::Fields& f) override;

    // Flies `LenghtDirection` along `direction` over `duration` seconds, the profile `height` high.
    void Jump(engine::Vec3 direction, float LenghtDirection, float height, float duration);
    // Cut short: every timeline stops and the jump completes where it is.
    void StopJump();
    // Cut short by a distance barrier.
    void StopJumpWell();

    engine::Event<> OnJumpComplete;
    engine::Event<> OnJumpCompleteWell;
    engine::Event<> OnPrepareJumpComplete;

    float Duration() const { return _duration; }
    float Progress() const { return _progress; }
    bool IsFallDown() const { return isFallDown; }
    // How fast the flight carried her in its latest step.
    engine::Vec3 Velocity() const { return _velocity; }
    // Where the flight is headed.
    engine::Vec3 Target() const { return _target; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Step(float p);

    PureAnimation _pureAnimation;
    engine::Ref<JumpFx> _fx;
    PureAnimation* _profile = nullptr;  // the jump profile's timeline, inside _fx
    float _progress = 0;
    bool isFallDown = false;
    bool _isPreperaGround = false;
    bool _isSpeed = false;
    bool _isComplete = false;  // this jump's end has been raised
    float _duration = 0;
    engine::Ref<engine::Entity> hips;
    float _heightOffset = 2;
    float _speedPure = 1;
    float _slowPercent = 1;
    engine::Vec3 _start{0, 0, 0}, _target{0, 0, 0};
    engine::Vec3 _velocity{0, 0, 0};
};

}  // namespace game
