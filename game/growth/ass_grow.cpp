/*
 * Eases one blend shape of the body mesh toward the size held in assSize. UpdateAss is the entry:
 * it clamps the size, stops the ease in progress, picks a duration from the current and previous
 * size, and starts Ease, which writes the weight frame by frame. Setting the size alone moves
 * nothing.
 */
#include "game/growth/ass_grow.h"

#include "engine/content/registry.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AssGrow);

namespace {
constexpr float MAX_SIZE = 5;
}

void AssGrow::Reflect(engine::Fields& f) {
    f("skinnedMeshRenderer", skinnedMeshRenderer)("assSize", assSize)("scaleCurveDunamic", scaleCurveDunamic)(
        "isWalk", isWalk)("arm_L", arm_L)("arm_R", arm_R);
}

// Without an authored mesh it takes the body of the figure it sits on.
void AssGrow::Awake() {
    if (skinnedMeshRenderer) return;
    if (auto* figure = GetComponentInChildren<engine::BodyFigure>(true)) skinnedMeshRenderer = figure->Body();
}

void AssGrow::UpdateAss() {
    assSize = engine::Math::Clamp(assSize, 0.0f, MAX_SIZE);
    if (_routine) StopRoutine(_routine);
    _routine = {};
    // Equal sizes count as growing unless they are 0, so a repeated call at size 3 plays the
    // growth ease again.
    const bool growing = assSize != 0 && assSize >= assSizeOld;
    float duration;
    if (growing) duration = TIME_DURATION_BLEND_SHAPE_UP;
    else duration = (assSize == 0 && assSizeOld == 0) ? 0.0f : TIME_DURATION_BLEND_SHAPE_DOWN;
    if (skinnedMeshRenderer) _routine = StartRoutine(Ease(duration, growing));
    assSizeOldLong = assSizeOld;
    assSizeOld = assSize;
}

engine::Routine AssGrow::Ease(float duration, bool reversed) {
    const float size = assSize;
    const float w0 = skinnedMeshRenderer ? skinnedMeshRenderer->GetBlendShapeWeight(INDEX_BLEND_SHAPE) : 0.0f;
    for (float t = 0; t < duration; t += engine::Time::DeltaTime()) {
        const float u = t / duration;
        const float c = scaleCurveDunamic.Evaluate(reversed ? 1 - u : u);
        if (!skinnedMeshRenderer) co_return;
        // The curve value is taken off the size: size 3 with a value of 1 aims at (3 - 1) / 5 *
        // 100 = 40, against a final 60.
        skinnedMeshRenderer->SetBlendShapeWeight(INDEX_BLEND_SHAPE,
                                                 engine::Math::Lerp(w0, (size - c) / MAX_SIZE * 100, u));
        co_await engine::EndOfFrame{};
    }
    // With a duration of 0 the loop is skipped and this is the only write.
    if (skinnedMeshRenderer) skinnedMeshRenderer->SetBlendShapeWeight(INDEX_BLEND_SHAPE, size / MAX_SIZE * 100);
    _routine = {};
}

}  // namespace game
