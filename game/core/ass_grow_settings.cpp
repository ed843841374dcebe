/*
 * Binds the growth tuning to its content field names, copies one set of values over another, and
 * turns a body size into a blend-shape weight by straight proportion to the matching bound.
 */
#include "game/core/ass_grow_settings.h"

#include "engine/content/registry.h"

namespace game {

ENGINE_REGISTER_RECORD(AssGrowSettings);

// Content is matched by these strings, "Corutine" spelling included. A field added here also needs
// a line in CopyFrom, or a copied variant leaves its old value in place.
void AssGrowSettings::Reflect(engine::Fields& f) {
    f("_scaleCurveDynamicGrow", _scaleCurveDynamicGrow)("_scaleCurveDynamicThin", _scaleCurveDynamicThin)(
        "_scaleCurveFinishDynamicGrow", _scaleCurveFinishDynamicGrow)("_percentAssMin", _percentAssMin)(
        "_percentAss", _percentAss)("_minAssSize", _minAssSize)("_maxAssSize", _maxAssSize)(
        "_durationCorutineGrowUp", _durationCorutineGrowUp)("_durationCorutineGrowDown", _durationCorutineGrowDown);
}

void AssGrowSettings::CopyFrom(const AssGrowSettings& other) {
    if (&other == this) return;
    _scaleCurveDynamicGrow = other._scaleCurveDynamicGrow;
    _scaleCurveDynamicThin = other._scaleCurveDynamicThin;
    _scaleCurveFinishDynamicGrow = other._scaleCurveFinishDynamicGrow;
    _percentAssMin = other._percentAssMin;
    _percentAss = other._percentAss;
    _minAssSize = other._minAssSize;
    _maxAssSize = other._maxAssSize;
    _durationCorutineGrowUp = other._durationCorutineGrowUp;
    _durationCorutineGrowDown = other._durationCorutineGrowDown;
}

// A zero bound in authored content would divide by zero and poison the mesh with NaN weights.
float AssGrowSettings::GrowWeight(float size) const {
    // Not clamped: with the defaults size 40 gives 200 and size 60 gives 300.
    return _maxAssSize == 0 ? 0.0f : size * _percentAss / _maxAssSize;
}

// Size and bound are both negative, so the signs cancel: -1 * 100 / -2 = 50.
float AssGrowSettings::ThinWeight(float size) const {
    return _minAssSize == 0 ? 0.0f : size * _percentAssMin / _minAssSize;
}

}  // namespace game
