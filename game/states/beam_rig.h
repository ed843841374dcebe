#pragma once
// What the heroine carries for beams: BeamFx holds the balance curves the beam walk reads, BeamFall
// drives her hips after the animation when she tips off a beam or off the road (a roll sideways,
// a pitch forward) and can hold her turning root still meanwhile.
#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class BeamFx : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "XAnimation", "XAngleAnimation"

    // By her tilt in degrees: how much a drag straightens her, and how fast the tilt grows.
    engine::AnimationCurve XAnimation;
    engine::AnimationCurve XAngleAnimation;
};

class BeamFall : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "root", "hips"

    // Holds the root where it is turned now.
    void Fall();
    // Starts rolling the hips sideways, away from the side the root leans to.
    void Rotate();
    // Holds the root and starts pitching the hips forward.
    void FallDown();
    // Ends the fall: the hips follow the animation again and the root turns freely.
    void FallDownOff();

    bool IsRotate() const { return isRotate; }
    bool IsFall() const { return isFall; }
    bool IsFallDown() const { return isFallDown; }
    float RollAngle() const { return rotateFall; }
    float PitchAngle() const { return _pitchFall; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    // Eases in over half a second to `top` degrees per second.
    float EasedSpeed(float top);

    engine::Ref<engine::Entity> root, hips;
    bool isFall = false, isRotate = false, isFallDown = false;
    float t = 0, vel = 0, rotateFall = 0, dir = 0;
    float _pitchFall = 0;
    engine::Quat rootRotationStart{1, 0, 0, 0};
};

}  // namespace game
