#pragma once
// Authored curves (cubic Hermite between keys, clamped at the ends) and colour gradients.
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;  // 0 for an empty curve
    const std::vector<Keyframe>& Keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);  // sorted by time
    std::size_t Length() const { return keys_.size(); }
    float FirstTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float LastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

private:
    std::vector<Keyframe> keys_;
};

struct GradientColorKey {
    Color color;
    float time = 0;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
};

class Gradient {
public:
    enum class Mode { Blend, Fixed };
    Color Evaluate(float time) const;  // white for an empty gradient
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    Mode mode = Mode::Blend;
};

}  // namespace engine
