/*
 * Declares two content records whose fields mostly come from one macro that writes the getter, the
 * setter and the default together. Values start at the defaults given here and are replaced when
 * Reflect binds authored ones, or through a setter. A new setting therefore needs two edits: a
 * macro line here and a binding in the matching Reflect.
 */
#pragma once
// The heroine's authored settings (health range, every speed, damages, durations, haptic patterns)
// and one skin's record. Each field reads through a property named like it without the underscore.
#include <memory>
#include <vector>

#include "engine/content/record.h"
#include "engine/render/material.h"
#include "game/core/vibration_config.h"

namespace game {

// SNACK_SETTING(int, PraiseBurger, _praiseBurger, 6) yields PraiseBurger(), SetPraiseBurger(int)
// and a private field that starts at 6. Each use leaves the class in its private section, so a
// plain member declared after one needs its own "public:". The preprocessor splits arguments at
// commas, even inside braces or angle brackets, so a type or default that contains one needs an
// alias or parentheses. Getters return copies, for the vector setting too.
#define SNACK_SETTING(Type, Name, field, value)    \
public:                                            \
    Type Name() const { return field; }            \
    void Set##Name(Type v) { field = v; }          \
                                                   \
private:                                           \
    Type field = value;

// Usable without any authored record: a default-built object answers with the values below, and
// PlayerPraise relies on that for its threshold.
class PlayerSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;

    // These two are written by hand and have no setter, so they change only through Reflect. Mind
    // the spelling: MinXp, but MaxXP.
    int MinXp() const { return _minXP; }
    int MaxXP() const { return _maxXP; }

private:
    int _minXP = -2;
    int _maxXP = 10;

    // Two defaults in this group are negative, -0.1 and -1.3, so code that reads a forward speed
    // must not assume it is above zero.
    SNACK_SETTING(float, SpeedForward, _speedForward, 5)
    SNACK_SETTING(float, SpeedForwardFinish, _speedForwardFinish, 16)
    SNACK_SETTING(float, SpeedForwardDown, _speedForwardDown, -0.1f)
    SNACK_SETTING(float, SpeedForwardTreadmillDown, _speedForwardTreadmillDown, -1.3f)
    SNACK_SETTING(float, SpeedForwardBeamsRotate, _speedForwardBeamsRotate, 6)
    SNACK_SETTING(float, SpeedForwardSlide, _speedForwardSlide, 16)
    SNACK_SETTING(float, SpeedForwardFan, _speedForwardFan, 16)
    SNACK_SETTING(float, SpeedForwardFall, _speedForwardFall, 5)
    SNACK_SETTING(float, SpeedForwardBeam, _speedForwardBeam, 5)
    SNACK_SETTING(float, MultiplayForward, _multiplayForward, 1.5f)

    SNACK_SETTING(float, SpeedSide, _speedSide, 5)
    SNACK_SETTING(float, SpeedSideSlide, _speedSideSlide, 2)
    SNACK_SETTING(float, SpeedSideJump, _speedSideJump, 3)
    SNACK_SETTING(float, SpeedSideSneek, _speedSideSneek, 0.05f)
    SNACK_SETTING(float, SpeedSideFall, _speedSideFall, 5)
    SNACK_SETTING(float, SpeedSideBeam, _speedSideBeam, 5)
    SNACK_SETTING(float, MaxSpeedSide, _maxSpeedSide, 270)
    SNACK_SETTING(float, SpeedAngleSideBeam, _speedAngleSideBeam, 5)
    SNACK_SETTING(float, SpeedTouchAngleSideBeam, _speedTouchAngleSideBeam, 5)
    SNACK_SETTING(float, RotateBeamsSpeed, _rotateBeamsSpeed, 4)
    SNACK_SETTING(float, DeadZoneSwipe, _deadZoneSwipe, 50)
    SNACK_SETTING(float, SwipeDeltaOffset, _swipeDeltaOffset, 1)
    SNACK_SETTING(float, AngleBeam, _angleBeam, 40)
    SNACK_SETTING(float, BounceBeam, _bounceBeam, 450)

    SNACK_SETTING(int, DamageWell, _damageWell, 1)
    SNACK_SETTING(int, DamagePerSecRun, _damagePerSecRun, 1)
    SNACK_SETTING(int, DamagePunchGirl, _damagePunchGirl, 1)
    SNACK_SETTING(int, DamageJumpTrampoline, _damageJumpTrampoline, 1)
    SNACK_SETTING(int, DamagePunchWell, _damagePunchWell, 9)
    SNACK_SETTING(int, DamageSlide, _damageSlide, 1)

    SNACK_SETTING(float, DurationDeath, _durationDeath, 3)
    SNACK_SETTING(float, DurationTimeScale, _durationTimeScale, 0.5f)
    SNACK_SETTING(float, DurationStandUp, _durationStandUp, 1)
    SNACK_SETTING(float, DurationPunchTime, _durationPunchTime, 0.5f)
    SNACK_SETTING(float, DurationDamageSlide, _durationDamageSlide, 1)
    SNACK_SETTING(float, SpeedRotateSlide, _speedRotateSlide, 8)
    SNACK_SETTING(float, AnimationSlow, _animationSlow, 0.1f)
    SNACK_SETTING(std::vector<float>, ArraySpeedAnim, _arraySpeedAnim, {})
    SNACK_SETTING(float, TapUpSpeed, _tapUpSpeed, 0.1f)
    SNACK_SETTING(float, SpeedDeflationFan, _speedDeflationFan, 5)
    SNACK_SETTING(float, SpeedForcePunch, _speedForcePunch, 12)
    SNACK_SETTING(float, ClampX, _clampX, 1.8f)
    SNACK_SETTING(float, RaycastLenght, _raycastLenght, 1.5f)
    SNACK_SETTING(float, ScreenWidth, _screenWidth, 0.01f)
    SNACK_SETTING(float, TreadmillTime, _treadmillTime, 1.5f)
    SNACK_SETTING(int, PraiseBurger, _praiseBurger, 6)
    SNACK_SETTING(bool, IsRunNew, _isRunNew, false)

    using Haptic = std::shared_ptr<const VibrationConfig>;
    // The patterns are null until authored, so test them before use. The alias above falls in a
    // private section left by the macro, so outside code has to use auto or spell out the
    // shared_ptr type.
    SNACK_SETTING(Haptic, VibrationConfigWellDestoyed, _vibrationConfigWellDestoyed, nullptr)
    SNACK_SETTING(Haptic, VibrationConfigTrampoline, _vibrationConfigTrampoline, nullptr)
    SNACK_SETTING(Haptic, VibrationConfigCheeseDeath, _vibrationConfigCheeseDeath, nullptr)
    SNACK_SETTING(Haptic, VibrationConfigRun, _vibrationConfigRun, nullptr)
    SNACK_SETTING(Haptic, VibrationFanRun, _vibrationFanRun, nullptr)

public:
    // The running-style speed for style `index`; 1 when the table does not reach that far.
    float SpeedAnimFor(int index) const;
};

// One skin of the heroine: materials and which hair, shoes and fight portrait to show.
class PlayerConfig : public engine::Record {
public:
    // Besides binding the fields, this reports hair, shoe, top and bottom numbers that name no
    // style while a record is read.
    void Reflect(engine::Fields& f) override;

    // For body, shoes, hair, top and bottom, a null material means that SkinParts leaves the
    // material of that part alone. The style numbers default to 0, the first style, so hair or
    // shoes are left out only by an explicit -1.
    SNACK_SETTING(std::shared_ptr<engine::Material>, Skin, _skin, nullptr)
    SNACK_SETTING(std::shared_ptr<engine::Material>, SkinGift, _skinGift, nullptr)
    SNACK_SETTING(std::shared_ptr<engine::Material>, Shoes, _shoes, nullptr)
    SNACK_SETTING(std::shared_ptr<engine::Material>, Hair, _hair, nullptr)
    SNACK_SETTING(std::shared_ptr<engine::Material>, HairGift, _hairGift, nullptr)
    SNACK_SETTING(int, NumberHair, _numberHair, 0)
    SNACK_SETTING(int, NumberShoes, _numberShoes, 0)
    SNACK_SETTING(int, NumberFightSprite, _numberFightSprite, 0)
    // The outfit (engine/render/garments.h lists the styles): a top and a bottom are always worn.
    SNACK_SETTING(std::shared_ptr<engine::Material>, Top, _top, nullptr)
    SNACK_SETTING(std::shared_ptr<engine::Material>, Bottom, _bottom, nullptr)
    SNACK_SETTING(std::shared_ptr<engine::Material>, Accent, _accent, nullptr)
    SNACK_SETTING(int, NumberTop, _numberTop, 0)
    SNACK_SETTING(int, NumberBottom, _numberBottom, 0)
};

#undef SNACK_SETTING

}  // namespace game
