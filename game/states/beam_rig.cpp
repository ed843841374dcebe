/*
 * Turns the hips on top of the animated pose while she falls. Fall, Rotate and FallDown store
 * start values and set flags; LateUpdate does the turning each frame until FallDownOff clears the
 * flags. Roll and pitch share the easing clock t, and the roll wins if both flags are set.
 */
#include "game/states/beam_rig.h"

#include <algorithm>
#include <cmath>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/render/body_mesh.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BeamFx);
ENGINE_REGISTER_COMPONENT(BeamFall);

namespace {
constexpr float kRollSpeed = 360;   // degrees per second, once eased in
constexpr float kPitchSpeed = 300;
}  // namespace

void BeamFx::Reflect(engine::Fields& f) { f("XAnimation", XAnimation)("XAngleAnimation", XAngleAnimation); }

void BeamFall::Reflect(engine::Fields& f) { f("root", root)("hips", hips); }

void BeamFall::Start() {
    // The figure builds its bones when it awakes, so a template cannot name the hips.
    if (!hips)
        if (auto* figure = GetTransform().Root().GetEntity().GetComponentInChildren<engine::BodyFigure>(true))
            hips = figure->Bone("hips");
}

void BeamFall::Fall() {
    isFall = true;
    if (root) rootRotationStart = root->GetTransform().Rotation();
}

void BeamFall::Rotate() {
    rotateFall = hips ? hips->GetTransform().LocalEulerAngles().z : 0;
    const float side = root ? glm::dot(root->GetTransform().Up(), engine::Math::Right) : 0;
    dir = -engine::Math::Sign(side);
    t = 0;
    isRotate = true;
}

void BeamFall::FallDown() {
    Fall();
    _pitchFall = 0;
    t = 0;
    isFallDown = true;
}

void BeamFall::FallDownOff() {
    isFallDown = false;
    isRotate = false;
    isFall = false;
}

float BeamFall::EasedSpeed(float top) {
    t = std::min(t + 2 * engine::Time::DeltaTime(), 1.0f);
    // Half a cosine wave turns t into a speed between 0 and top: after a quarter of a second t is
    // 0.5, and a top of 360 gives about 180 degrees per second.
    vel = (1 - (std::cos(t * 3.14f) * 0.5f + 0.5f)) * top;
    return vel;
}

void BeamFall::LateUpdate() {
    if (isFall && root) root->GetTransform().SetRotation(rootRotationStart);
    if (!hips) return;
    engine::Transform& h = hips->GetTransform();
    const float dt = engine::Time::DeltaTime();
    if (isRotate) {
        rotateFall += EasedSpeed(kRollSpeed) * dt * dir;
        engine::Vec3 e = h.LocalEulerAngles();
        e.z = rotateFall;
        h.SetLocalEulerAngles(e);
    } else if (isFallDown) {
        _pitchFall += EasedSpeed(kPitchSpeed) * dt;
        engine::Vec3 e = h.LocalEulerAngles();
        // Added to the angle read this frame, unlike the roll, which overwrites z. This relies on
        // the animation posing the hips afresh each frame; otherwise the sums would pile up.
        e.x += _pitchFall;
        h.SetLocalEulerAngles(e);
    }
}

}  // namespace game
