#pragma once
// How sizes become blend-shape weights and how fast the body eases there. The growth components read
// one shared record; the game manager copies the chosen remote variant's values into it, which is
// why the record lives here, below both.
#include "engine/content/curve.h"
#include "engine/content/record.h"

namespace game {

class AssGrowSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;

    // Every value of `other`, the curves included; the record itself (and who holds it) stays.
    void CopyFrom(const AssGrowSettings& other);

    const engine::AnimationCurve& ScaleCurveDynamicGrow() const { return _scaleCurveDynamicGrow; }
    void SetScaleCurveDynamicGrow(engine::AnimationCurve c) { _scaleCurveDynamicGrow = std::move(c); }
    const engine::AnimationCurve& ScaleCurveDynamicThin() const { return _scaleCurveDynamicThin; }
    void SetScaleCurveDynamicThin(engine::AnimationCurve c) { _scaleCurveDynamicThin = std::move(c); }
    const engine::AnimationCurve& ScaleCurveFinishDynamicGrow() const { return _scaleCurveFinishDynamicGrow; }
    void SetScaleCurveFinishDynamicGrow(engine::AnimationCurve c) { _scaleCurveFinishDynamicGrow = std::move(c); }
    float PercentAssMin() const { return _percentAssMin; }
    void SetPercentAssMin(float v) { _percentAssMin = v; }
    float PercentAss() const { return _percentAss; }
    void SetPercentAss(float v) { _percentAss = v; }
    float MinAssSize() const { return _minAssSize; }
    void SetMinAssSize(float v) { _minAssSize = v; }
    float MaxAssSize() const { return _maxAssSize; }
    void SetMaxAssSize(float v) { _maxAssSize = v; }
    float DurationCorutineGrowUp() const { return _durationCorutineGrowUp; }
    void SetDurationCorutineGrowUp(float v) { _durationCorutineGrowUp = v; }
    float DurationCorutineGrowDown() const { return _durationCorutineGrowDown; }
    void SetDurationCorutineGrowDown(float v) { _durationCorutineGrowDown = v; }

    // Grow-shape weight of a size >= 0 (10 -> 50 with the defaults); 0 for a zero maximum.
    float GrowWeight(float size) const;
    // Thin-shape weight of a size < 0 (-2 -> 100 with the defaults); 0 for a zero minimum.
    float ThinWeight(float size) const;

private:
    engine::AnimationCurve _scaleCurveDynamicGrow;
    engine::AnimationCurve _scaleCurveDynamicThin;
    engine::AnimationCurve _scaleCurveFinishDynamicGrow;
    float _percentAssMin = 100;
    float _percentAss = 200;
    float _minAssSize = -2;
    float _maxAssSize = 40;
    float _durationCorutineGrowUp = 0.2f;
    float _durationCorutineGrowDown = 0.2f;
};

}  // namespace game
