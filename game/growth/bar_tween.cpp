/*
 * Maps values onto bars and moves a bar's fill or arrow over several frames. Both tweens read
 * their starting point when they begin, so they continue from what is on screen.
 */
#include "game/growth/bar_tween.h"

#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {
float FrameTime(bool unscaled) { return unscaled ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime(); }
}  // namespace

float BarShare(float value, int min, int max) {
    // With a range of -3 to 7, a value of 2 gives 5 / 10 = 0.5, and 9 gives 1.2.
    return max == min ? 0.0f : (value - static_cast<float>(min)) / static_cast<float>(max - min);
}

engine::Vec2 BarPosition(float value, int min, int max, engine::Vec2 from, engine::Vec2 to) {
    return from + (to - from) * BarShare(value, min, max);
}

engine::Routine TweenFillAmount(engine::Ref<engine::Image> image, float target, float duration, bool unscaled) {
    if (!image) co_return;
    const float from = image->fillAmount;
    // A duration of 0 skips the loop, and with it the division, and goes straight to the target.
    for (float elapsed = 0; elapsed < duration; elapsed += FrameTime(unscaled)) {
        if (!image) co_return;
        image->fillAmount = engine::Math::LerpUnclamped(from, target, elapsed / duration);
        co_await engine::NextFrame{};
    }
    if (image) image->fillAmount = target;
}

engine::Routine TweenAnchoredPosition(engine::Ref<engine::RectTransform> rect, engine::Vec2 target, float duration,
                                      bool unscaled) {
    if (!rect) co_return;
    const engine::Vec2 from = rect->AnchoredPosition();
    for (float elapsed = 0; elapsed < duration; elapsed += FrameTime(unscaled)) {
        // Checked after every wait, since the element may be destroyed between frames.
        if (!rect) co_return;
        rect->SetAnchoredPosition(engine::Math::Lerp(from, target, elapsed / duration));
        co_await engine::NextFrame{};
    }
    if (rect) rect->SetAnchoredPosition(target);
}

}  // namespace game
