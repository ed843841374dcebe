#pragma once
// What the growth bars share: the linear, unclamped map of a value onto a bar, and the short eases
// of a bar's fill and arrow toward their targets (scaled or real frame time).
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace game {

// (value - min) / (max - min), not clamped; 0 for an empty range.
float BarShare(float value, int min, int max);
// `from` + (`to` - `from`) × BarShare(value, min, max).
engine::Vec2 BarPosition(float value, int min, int max, engine::Vec2 from, engine::Vec2 to);

// Each frame the value moves from where it was toward the target by elapsed ÷ duration; at the end
// it is set exactly. Ends early when the element is gone.
engine::Routine TweenFillAmount(engine::Ref<engine::Image> image, float target, float duration, bool unscaled);
engine::Routine TweenAnchoredPosition(engine::Ref<engine::RectTransform> rect, engine::Vec2 target, float duration,
                                      bool unscaled);

}  // namespace game
