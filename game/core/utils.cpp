/*
 * Small helpers for range mapping, headings, pointer tests and camera shake. All but the shake
 * finish within the call; the shake hands its state to a FunctionUpdater that runs on across
 * frames.
 */
#include "game/core/utils.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/core/scheduling.h"

namespace game {

float UtilsClass::Remap(float value, float from1, float to1, float from2, float to2) {
    // A source range of zero width has no slope; answer the start of the target range instead of
    // dividing by zero.
    if (to1 == from1) return from2;
    // Extrapolates outside the source range: from 0..10 to 100..200, 5 gives 150 and 15 gives 250.
    return (value - from1) * (to2 - from2) / (to1 - from1) + from2;
}

float ExtensionMethods::Remap(float value, float from1, float to1, float from2, float to2) {
    float mapped = UtilsClass::Remap(value, from1, to1, from2, to2);
    // min and max put the bounds in order, since clamp needs low before high and the target range
    // may run downwards, as in 1..0.
    return std::clamp(mapped, std::min(from2, to2), std::max(from2, to2));
}

float UtilsClass::GetAngleFromVectorFloat(engine::Vec3 dir) {
    float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (!(length > 0)) return 0;
    dir /= length;
    // Measured from +Z towards +X, so height does not affect the heading: (1, 0, 0) gives 90, and
    // (-1, 0, 0) gives -90, then 270.
    float angle = std::atan2(dir.x, dir.z) * 180.0f / 3.14159265358979f;
    if (angle < 0) angle += 360;
    // A tiny negative angle plus 360 can round to exactly 360; this keeps the result below it.
    return angle >= 360 ? 0 : angle;
}

bool UtilsClass::IsPointerOverUI() {
    auto* ui = engine::UiSystem::Get();
    return ui && ui->IsPointerOverUI();
}

void UtilsClass::ShakeCamera(float intensity, float time) {
    float left = time;
    engine::Vec3 offset{0, 0, 0};
    FunctionUpdater::Create(
        [left, offset, intensity]() mutable {
            engine::Camera* camera = engine::Camera::Main();
            left -= engine::Time::UnscaledDeltaTime();
            if (!camera) return left <= 0;
            engine::Transform& t = camera->GetTransform();
            if (left <= 0) {
                t.SetPosition(t.Position() - offset);  // leave the camera where the shake found it
                return true;
            }
            engine::Vec3 d{engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f), 0};
            float length = std::sqrt(d.x * d.x + d.y * d.y);
            d = length > 0 ? d / length : engine::Vec3{0, 0, 0};
            // Taking off the last offset before adding the new one keeps shakes from piling up and
            // preserves movement made by others.
            t.SetPosition(t.Position() - offset + d * intensity);
            offset = d * intensity;
            return false;
        },
        "CAMERA_SHAKE");
}

}  // namespace game
