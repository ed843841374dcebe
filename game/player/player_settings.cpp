/*
 * Binds the fields of the two player records to their authored names and checks the style numbers
 * of a skin as it is read. A wrong style is reported through the reading context but left in the
 * field, so code that uses the numbers still has to check their range.
 */
#include "game/player/player_settings.h"

#include "engine/content/registry.h"
#include "engine/render/garments.h"

namespace game {

ENGINE_REGISTER_RECORD(PlayerSettings);
ENGINE_REGISTER_RECORD(PlayerConfig);

// A setting declared in the header but not bound here keeps its default whatever the record says.
// The strings repeat the field names letter for letter, odd spellings such as "_raycastLenght"
// included, and records are authored with them.
void PlayerSettings::Reflect(engine::Fields& f) {
    f("_minXP", _minXP)("_maxXP", _maxXP);
    f("_speedForward", _speedForward)("_speedForwardFinish", _speedForwardFinish)("_speedForwardDown", _speedForwardDown)(
        "_speedForwardTreadmillDown", _speedForwardTreadmillDown)("_speedForwardBeamsRotate", _speedForwardBeamsRotate)(
        "_speedForwardSlide", _speedForwardSlide)("_speedForwardFan", _speedForwardFan)(
        "_speedForwardFall", _speedForwardFall)("_speedForwardBeam", _speedForwardBeam)(
        "_multiplayForward", _multiplayForward);
    f("_speedSide", _speedSide)("_speedSideSlide", _speedSideSlide)("_speedSideJump", _speedSideJump)(
        "_speedSideSneek", _speedSideSneek)("_speedSideFall", _speedSideFall)("_speedSideBeam", _speedSideBeam)(
        "_maxSpeedSide", _maxSpeedSide)("_speedAngleSideBeam", _speedAngleSideBeam)(
        "_speedTouchAngleSideBeam", _speedTouchAngleSideBeam)("_rotateBeamsSpeed", _rotateBeamsSpeed)(
        "_deadZoneSwipe", _deadZoneSwipe)("_swipeDeltaOffset", _swipeDeltaOffset)("_angleBeam", _angleBeam)(
        "_bounceBeam", _bounceBeam);
    f("_damageWell", _damageWell)("_damagePerSecRun", _damagePerSecRun)("_damagePunchGirl", _damagePunchGirl)(
        "_damageJumpTrampoline", _damageJumpTrampoline)("_damagePunchWell", _damagePunchWell)(
        "_damageSlide", _damageSlide);
    f("_durationDeath", _durationDeath)("_durationTimeScale", _durationTimeScale)("_durationStandUp", _durationStandUp)(
        "_durationPunchTime", _durationPunchTime)("_durationDamageSlide", _durationDamageSlide)(
        "_speedRotateSlide", _speedRotateSlide)("_animationSlow", _animationSlow)("_arraySpeedAnim", _arraySpeedAnim)(
        "_tapUpSpeed", _tapUpSpeed)("_speedDeflationFan", _speedDeflationFan)("_speedForcePunch", _speedForcePunch)(
        "_clampX", _clampX)("_raycastLenght", _raycastLenght)("_screenWidth", _screenWidth)(
        "_treadmillTime", _treadmillTime)("_praiseBurger", _praiseBurger)("_isRunNew", _isRunNew);
    f("_vibrationConfigWellDestoyed", _vibrationConfigWellDestoyed)("_vibrationConfigTrampoline", _vibrationConfigTrampoline)(
        "_vibrationConfigCheeseDeath", _vibrationConfigCheeseDeath)("_vibrationConfigRun", _vibrationConfigRun)(
        "_vibrationFanRun", _vibrationFanRun);
}

float PlayerSettings::SpeedAnimFor(int index) const {
    // The sign is tested before the cast below, which would turn a negative index into a huge one.
    // The table is empty by default, so every index then gives 1.
    if (index < 0 || index >= static_cast<int>(_arraySpeedAnim.size())) return 1;
    return _arraySpeedAnim[static_cast<std::size_t>(index)];
}

void PlayerConfig::Reflect(engine::Fields& f) {
    f("_skin", _skin)("_skinGift", _skinGift)("_shoes", _shoes)("_hair", _hair)("_hairGift", _hairGift)(
        "_numberHair", _numberHair)("_numberShoes", _numberShoes)("_numberFightSprite", _numberFightSprite);
    f("_top", _top)("_bottom", _bottom)("_accent", _accent)("_numberTop", _numberTop)("_numberBottom", _numberBottom);
    // The checks come after the bindings above because they need the values just read, and they
    // need a context to report to.
    if (f.Reading() && f.Context()) {
        auto check = [&](const char* field, int v, int lo, int count) {
            // The low end is allowed and the count is not: with lo -1 and a count of 4, the values
            // -1 to 3 pass and 4 is reported with the range "-1..3".
            if (v >= lo && v < count) return;
            // Stays in scope during the Error call, so that the report can name the field.
            engine::PathScope at(*f.Context(), field);
            f.Context()->Error("no such style: " + std::to_string(v) + " (" + std::to_string(lo) + ".." +
                               std::to_string(count - 1) + ")");
        };
        // Hair and shoes accept -1, which shows none; a top and a bottom start at 0 because the
        // outfit always has both.
        check("_numberHair", _numberHair, -1, engine::HairStyleCount);
        check("_numberShoes", _numberShoes, -1, engine::ShoeStyleCount);
        check("_numberTop", _numberTop, 0, engine::TopStyleCount);
        check("_numberBottom", _numberBottom, 0, engine::BottomStyleCount);
    }
}

}  // namespace game
