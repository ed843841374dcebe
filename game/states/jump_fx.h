#pragma once
// The vertical profile of a jump, on whoever jumps (the heroine, the finish rival): a height curve
// over the jump's progress, scaled by Height, played as a timeline whose offset the jump adds to
// its path.
#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "game/states/pure_animation.h"

namespace game {

class JumpFx : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_yAnimation", "_height"

    // Plays the profile over `duration`: each step's offset is up (of the jumper) x Height x
    // curveY(progress). Returns the timeline, whose LastChanges the caller adds to its path.
    PureAnimation& PlayAnimations(const engine::Transform& jumper, float duration, const engine::AnimationCurve& curveY);

    const engine::AnimationCurve& YAnimation() const { return _yAnimation; }
    float Height() const { return _height; }
    void SetHeight(float height) { _height = height; }
    const PureAnimation& Animation() const { return _pureAnimation; }

private:
    engine::AnimationCurve _yAnimation;
    float _height = 2;
    PureAnimation _pureAnimation;
};

}  // namespace game
