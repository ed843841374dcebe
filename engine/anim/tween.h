#pragma once
// Tweens: a transform turned to target Euler angles, or scaled to a target scale, over a duration
// along an easing curve. The tween runs on scaled time after Update (PostUpdate phase), lands
// exactly on the target and stops by itself when its transform's entity is destroyed.
//
//   Tween t = Tween::Rotate(GetTransform(), {0, 180, 0}, 2.0f, Ease::InOutSine);
//   t.OnComplete([] { ... });
//   t.Kill();
//   Tween::Scale(piece, {0, 0, 0}, {1, 1, 1}, 0.4f, Ease::OutBack).SetDelay(0.1f);   // pops in
#include <functional>
#include <memory>

#include "engine/content/curve.h"
#include "engine/content/enum.h"
#include "engine/core/math.h"

namespace engine {

class Transform;

ENGINE_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine,
            OutBack)
float EaseValue(Ease ease, float t);  // t in 0..1

struct TweenState;

class Tween {
public:
    Tween() = default;
    // World rotation by default; `local` turns the local rotation instead.
    static Tween Rotate(Transform& target, const Vec3& eulerDegrees, float duration, Ease ease = Ease::OutQuad,
                        bool local = false);
    // Local scale from `from` to `to`; `from` is applied at once (also during a delay).
    static Tween Scale(Transform& target, const Vec3& from, const Vec3& to, float duration, Ease ease = Ease::OutQuad);

    // A custom easing curve over 0..1 replaces the named ease.
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetUnscaled(bool unscaled = true);
    // Seconds to wait before the tween starts moving.
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> callback);
    // Stops the tween where it is; with `complete` it jumps to the end (and calls OnComplete).
    void Kill(bool complete = false);
    bool IsActive() const;

private:
    explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}
    std::shared_ptr<TweenState> state_;
};

}  // namespace engine
