#pragma once
// Small shared helpers: linear maps, the heading of a direction, the camera shake and the test
// whether the finger is over the interface.
#include "engine/core/math.h"

namespace game {

struct UtilsClass {
    // (value - from1) * (to2 - from2) / (to1 - from1) + from2, not clamped.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // Heading in the ground plane in degrees, [0, 360): 0 along +z, 90 along +x. 0 for a zero vector.
    static float GetAngleFromVectorFloat(engine::Vec3 dir);
    // True when the pointer is over an interface element.
    static bool IsPointerOverUI();
    // Jitters the main camera in the world x-y plane by `intensity` for `time` real seconds, as the
    // frame updater "CAMERA_SHAKE"; the camera is put back where it was when the shake ends.
    static void ShakeCamera(float intensity, float time);
};

struct ExtensionMethods {
    // As UtilsClass::Remap, then clamped to [min(from2, to2), max(from2, to2)].
    static float Remap(float value, float from1, float to1, float from2, float to2);
};

}  // namespace game
