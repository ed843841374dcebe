/*
 * Registers the jump profile with its reflected fields, and turns curve and height into a timeline
 * of vertical offsets.
 */
#include "game/states/jump_fx.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"

namespace game {

ENGINE_REGISTER_COMPONENT(JumpFx);

void JumpFx::Reflect(engine::Fields& f) { f("_yAnimation", _yAnimation)("_height", _height); }

PureAnimation& JumpFx::PlayAnimations(const engine::Transform& jumper, float duration,
                                      const engine::AnimationCurve& curveY) {
    engine::Ref<engine::Entity> who(&jumper.GetEntity());
    engine::Ref<JumpFx> self(this);
    // The curve is copied: the caller's may be replaced while the jump flies.
    _pureAnimation.Play(duration, [who, self, curveY](float p) {
        TransformChanges c;
        // The height is read anew at each step, so SetHeight acts mid-jump. With height 2, curve
        // value 0.5 and Up().y 1 the offset is 1.
        if (who && self) c.Position = {0, self->_height * curveY.Evaluate(p) * who->GetTransform().Up().y, 0};
        return c;
    });
    return _pureAnimation;
}

}  // namespace game
