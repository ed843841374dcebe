/*
 * Evaluates keyed curves and colour gradients at a given time. A curve is sorted once, when its
 * keys are set, and its evaluation relies on that order; a gradient's key lists are public and may
 * be in any order, so evaluation sorts copies on each call.
 */
#include "engine/content/curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // The stable sort keeps keys with equal times in the order given, so the later of them governs
    // from that time on.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time would divide by zero, so the slope falls back to 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) { return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}}); }

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (!(t > keys_.front().time)) return keys_.front().value;  // NaN too: it fits no segment
    if (t >= keys_.back().time) return keys_.back().value;
    // The two checks above leave t strictly inside the key range, so the search finds neither the
    // first key nor the end, and `it - 1` is valid.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& k1 = *it;
    const Keyframe& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    // An infinite tangent means a step.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float s = (t - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite weights. Tangents are slopes per unit of time, hence the factor dt. For
    // Linear(0, 0, 2, 4) at t = 1: s = 0.5, the weights are 0.5, 0.125, 0.5 and -0.125, and the
    // sum is 0 + 0.5 + 2 - 0.5 = 2.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

Color Gradient::Evaluate(float t) const {
    Color c{1, 1, 1, 1};
    auto sample = [&](auto& keys, auto get, auto lerp, auto fallback) {
        if (keys.empty()) return fallback;
        if (t <= keys.front().time) return get(keys.front());
        if (t >= keys.back().time) return get(keys.back());
        for (std::size_t i = 1; i < keys.size(); ++i) {
            if (t <= keys[i].time) {
                // Fixed takes the key that ends the segment: with keys at 0, 0.5 and 1, t = 0.2
                // gives the key at 0.5.
                if (mode == Mode::Fixed) return get(keys[i]);
                float span = keys[i].time - keys[i - 1].time;
                float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
                return lerp(get(keys[i - 1]), get(keys[i]), f);
            }
        }
        return get(keys.back());
    };
    auto sortedColors = colorKeys;
    std::stable_sort(sortedColors.begin(), sortedColors.end(), [](auto& a, auto& b) { return a.time < b.time; });
    auto sortedAlphas = alphaKeys;
    std::stable_sort(sortedAlphas.begin(), sortedAlphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
    Color rgb = sample(
        sortedColors, [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::Lerp(a, b, f); }, Color{1, 1, 1, 1});
    float alpha = sample(
        sortedAlphas, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return a + (b - a) * f; }, 1.0f);
    c = rgb;
    // Alpha comes from the alpha keys alone and replaces any alpha stored in the colour keys;
    // without alpha keys it is 1.
    c.a = alpha;
    return c;
}

}  // namespace engine
