/*
 * Flies its entity along a straight line from start to target and adds the height last produced by
 * JumpFx. Jump starts both animations, and the timed one calls Step with its progress; Step moves
 * the entity, derives its velocity and raises the landing events. StopJump and StopJumpWell end
 * the flight early and differ in the event they raise.
 */
#include "game/obstacles/jump_curve_logic.h"

#include <cstdio>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/states/jump_fx.h"

namespace game {

ENGINE_REGISTER_COMPONENT(JumpCurveLogic);

namespace {
// The tumble: the hips' local x angle over the flight.
constexpr float kTumbleFrom = 90, kTumbleTo = 185;
constexpr float kPrepareAt = 0.8f;  // progress at which the landing is announced
}  // namespace

void JumpCurveLogic::Reflect(engine::Fields& f) {
    f("hips", hips)("_heightOffset", _heightOffset)("_speedPure", _speedPure)("_slowPercent", _slowPercent);
}

void JumpCurveLogic::Awake() { _fx = GetComponent<JumpFx>(); }

void JumpCurveLogic::Jump(engine::Vec3 direction, float LenghtDirection, float height, float duration) {
    isFallDown = true;
    _isComplete = false;
    _velocity = {0, 0, 0};
    _start = GetTransform().Position();
    // The height offset is part of the target, so it is blended in along the way, half of it at p
    // = 0.5.
    _target = _start + direction * LenghtDirection + engine::Math::Up * _heightOffset;
    char line[96];
    std::snprintf(line, sizeof line, "(%.2f, %.2f, %.2f)", _target.x, _target.y, _target.z);
    engine::Log::Line(line);
    _duration = duration;
    if (JumpFx* fx = _fx.Get()) {
        fx->SetHeight(height);
        _profile = &fx->PlayAnimations(GetTransform(), duration, fx->YAnimation());
    }
    // The callback holds a Ref, so a step that arrives after the component is gone does nothing.
    engine::Ref<JumpCurveLogic> self(this);
    _pureAnimation.Play(duration, [self](float p) {
        if (self) self->Step(p);
        return TransformChanges{};
    });
}

void JumpCurveLogic::Step(float p) {
    // After a stop, a late step must neither move the entity nor raise completion again.
    if (_isComplete) return;
    _progress = p;
    JumpFx* fx = _fx.Get();
    const engine::Vec3 lift = fx ? fx->Animation().LastChanges().Position : engine::Vec3{0, 0, 0};
    const engine::Vec3 from = GetTransform().Position();
    const engine::Vec3 to = _start + (_target - _start) * engine::Math::Clamp01(p) + lift;
    const float step = engine::Time::DeltaTime();
    // Needs the position from before the move below; a zero step gives zero velocity instead of a
    // division by zero.
    _velocity = step > 0 ? (to - from) / step : engine::Vec3{0, 0, 0};
    GetTransform().SetPosition(to);
    if (p > _slowPercent && !_isSpeed) {
        _isSpeed = true;
        _pureAnimation.SetSpeedPure(_speedPure);
        // Both animations change speed together, which keeps the height in step with the progress.
        if (fx && _profile) _profile->SetSpeedPure(_speedPure);
    }
    if (p > kPrepareAt && !_isPreperaGround) {
        _isPreperaGround = true;
        OnPrepareJumpComplete.Raise();
    }
    if (p >= 1) {
        _isComplete = true;
        OnJumpComplete.Raise();
    }
}

void JumpCurveLogic::StopJump() {
    PureAnimation::Stop();
    _isComplete = true;
    OnJumpComplete.Raise();
}

void JumpCurveLogic::StopJumpWell() {
    PureAnimation::Stop();
    _isComplete = true;
    OnJumpCompleteWell.Raise();
}

void JumpCurveLogic::Update() {
    // The hips are left alone until the first Jump; from then on half the flight puts them at
    // 137.5 degrees.
    if (!isFallDown) return;
    if (engine::Entity* h = hips.Get())
        h->GetTransform().SetLocalEulerAngles({engine::Math::Lerp(kTumbleFrom, kTumbleTo, _progress), 0, 0});
}

}  // namespace game
