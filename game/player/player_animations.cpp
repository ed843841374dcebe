/*
 * Passes animation requests to an animator found among the children, turning enum values into its
 * parameter and state names. Without an animator the requests have no visible effect, though the
 * last trigger or bool request is still remembered. Floats can also be eased over several frames
 * by a routine; a single handle is kept for it, so a new easing replaces the old one even when it
 * concerns another parameter.
 */
#include "game/player/player_animations.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlayerAnimations);

void PlayerAnimations::Reflect(engine::Fields& f) { f("_timeSmooth", _timeSmooth)("_timeUp", _timeUp); }

void PlayerAnimations::Awake() { _animator = GetComponentInChildren<engine::Animator>(true); }

void PlayerAnimations::PlayAnimation(AnimationState state) {
    if (auto* a = _animator.Get()) {
        // Uses the previous request, so it has to run before _laterAnimation is overwritten;
        // otherwise the old trigger could stay pending beside the new one.
        a->ResetTrigger(engine::EnumName(_laterAnimation));
        a->SetTrigger(engine::EnumName(state));
    }
    _laterAnimation = state;
}

void PlayerAnimations::PlayAnimationBool(AnimationState state, bool isActive) {
    if (auto* a = _animator.Get()) a->SetBool(engine::EnumName(state), isActive);
    _laterAnimation = state;
}

void PlayerAnimations::PlayAnimationCrossFade(AnimationState state) {
    // Random start so that several figures playing the same clip do not move in step.
    const float offset = engine::Random::Range(0.0f, 0.999f);
    // Leaves _laterAnimation alone, so LaterAnimation() does not report cross-faded states.
    if (auto* a = _animator.Get()) a->CrossFade(engine::EnumName(state), 0.25f, -1, offset);
}

void PlayerAnimations::ChangeIntValueAnimation(AnimationParametrs parameter, int value) {
    if (auto* a = _animator.Get()) a->SetInteger(engine::EnumName(parameter), value);
}

void PlayerAnimations::ChangeFloatValueAnimation(AnimationParametrs parameter, float value) {
    if (auto* a = _animator.Get()) a->SetFloat(engine::EnumName(parameter), value);
}

float PlayerAnimations::GetFloatParametrs(AnimationParametrs parameter) const {
    float v = 0;
    if (auto* a = _animator.Get()) a->TryGetFloat(engine::EnumName(parameter), v);
    return v;
}

int PlayerAnimations::GetIntParametrs(AnimationParametrs parameter) const {
    int v = 0;
    if (auto* a = _animator.Get()) a->TryGetInteger(engine::EnumName(parameter), v);
    return v;
}

void PlayerAnimations::ChangeSpeedAnimation(AnimationParametrs parameter, float speed, bool isUp) {
    // Starts from the animator's present value, so a call during an earlier easing carries on from
    // where that one had got to.
    ChangeSpeedAnimation(parameter, GetFloatParametrs(parameter), speed, isUp ? _timeUp : _timeSmooth, 0);
}

void PlayerAnimations::ChangeSpeedAnimation(AnimationParametrs parameter, float minSpeed, float speed,
                                            float duration, float currentTime) {
    // Stopped before the early return as well, or the old easing would overwrite the value set
    // directly.
    StopRoutine(_speedRoutine);
    if (!IsActiveAndEnabled() || duration <= 0) {
        ChangeFloatValueAnimation(parameter, speed);
        return;
    }
    _speedRoutine = StartRoutine(Ease(parameter, minSpeed, speed, duration, currentTime));
}

engine::Routine PlayerAnimations::Ease(AnimationParametrs parameter, float from, float to, float duration,
                                       float elapsed) {
    while (elapsed < duration) {
        // From 1 to 2 over 0.8 s, 0.2 s in gives a share of 0.25 and a value of 1.25.
        ChangeFloatValueAnimation(parameter, engine::Math::LerpUnclamped(from, to, elapsed / duration));
        elapsed += engine::Time::DeltaTime();
        co_await engine::NextFrame{};
    }
    // The last step in the loop falls short of the full duration, so the exact target is written
    // here. A start time at or past the duration comes straight to this line.
    ChangeFloatValueAnimation(parameter, to);
}

std::string PlayerAnimations::AnimatorClipName() const {
    if (auto* a = _animator.Get()) return a->CurrentClipName();
    return "";
}

}  // namespace game
