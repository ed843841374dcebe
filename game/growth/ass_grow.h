#pragma once
// The older single-shape growth: eases blend shape 0 toward a size of 0..5. Driven only through
// UpdateAss; the current body uses AssGrow2.
#include "engine/content/curve.h"
#include "engine/core/component.h"

namespace engine {
class SkinnedMeshRenderer;
}

namespace game {

class AssGrow : public engine::Component {
public:
    static constexpr int INDEX_BLEND_SHAPE = 0;
    static constexpr float TIME_DURATION_BLEND_SHAPE_UP = 0.5f;
    static constexpr float TIME_DURATION_BLEND_SHAPE_DOWN = 0.5f;

    void Reflect(engine::Fields& f) override;

    // Eases the shape to assSize (clamped to 0..5) ÷ 5 × 100.
    void UpdateAss();

    float AssSize() const { return assSize; }
    void SetAssSize(float size) { assSize = size; }
    float AssSizeOld() const { return assSizeOld; }
    float AssSizeOldLong() const { return assSizeOldLong; }
    bool IsRunning() const { return _routine.IsRunning(); }

protected:
    void Awake() override;

private:
    engine::Routine Ease(float duration, bool reversed);

    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    float assSize = 0;
    float assSizeOld = 0;
    float assSizeOldLong = 0;
    engine::RoutineHandle _routine;
    engine::AnimationCurve scaleCurveDunamic;
    bool isWalk = false;
    engine::Ref<engine::Entity> arm_L, arm_R;
};

}  // namespace game
