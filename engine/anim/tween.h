#pragma once
// Tweens: a transform turned to target Euler angles over a duration along an easing curve. The
// tween runs on scaled time after Update (PostUpdate phase), lands exactly on the target and stops
// by itself when its transform's entity is destroyed.
//
//   Tween t = Tween::Rotate(GetTransform(), {0, 180, 0}, 2.0f, Ease::InOutSine);
//   t.OnComplete([] { ... });
//   t.Kill();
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

    // A custom easing curve over 0..1 replaces the named ease.
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetUnscaled(bool unscaled = true);
    Tween& OnComplete(std::function<void()> callback);
    // Stops the tween where it is; with `complete` it jumps to the end (and calls OnComplete).
    void Kill(bool complete = false);
    bool IsActive() const;

private:
    explicit Tween(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}
    std::shared_ptr<TweenState> state_;
};

}  // namespace engine
