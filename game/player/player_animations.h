#pragma once
// Every animation request for the heroine goes through here; the animator is addressed by the
// member names of AnimationState (triggers, the IsSlide bool, state names) and AnimationParametrs.
#include <string>

#include "engine/core/component.h"
#include "game/core/enums.h"

namespace engine {
class Animator;
}

namespace game {

class PlayerAnimations : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    void PlayAnimation(AnimationState state);
    void PlayAnimationBool(AnimationState state, bool isActive);
    void PlayAnimationCrossFade(AnimationState state);
    void ChangeIntValueAnimation(AnimationParametrs parameter, int value);
    void ChangeFloatValueAnimation(AnimationParametrs parameter, float value);
    float GetFloatParametrs(AnimationParametrs parameter) const;
    int GetIntParametrs(AnimationParametrs parameter) const;
    // Eases the float to `speed` over _timeUp (isUp) or _timeSmooth.
    void ChangeSpeedAnimation(AnimationParametrs parameter, float speed, bool isUp);
    // Replaces any running easing: from minSpeed to speed over duration, starting `currentTime` in.
    void ChangeSpeedAnimation(AnimationParametrs parameter, float minSpeed, float speed, float duration,
                              float currentTime);
    std::string AnimatorClipName() const;

    AnimationState LaterAnimation() const { return _laterAnimation; }
    engine::Animator* GetAnimator() const { return _animator.Get(); }

protected:
    void Awake() override;

private:
    engine::Routine Ease(AnimationParametrs parameter, float from, float to, float duration, float elapsed);

    float _timeSmooth = 0.8f;
    float _timeUp = 1.3f;
    engine::Ref<engine::Animator> _animator;
    AnimationState _laterAnimation = AnimationState::Idle;
    engine::RoutineHandle _speedRoutine;
};

}  // namespace game
