#pragma once
// The 3D camera: perspective, left-handed view (+z forward, +x right, +y up), viewport rectangle
// in normalised screen units, per-layer cull distances. Screen points are logical pixels with the
// origin at the bottom-left, so the conversions work the same headless.
#include <array>
#include <vector>

#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

ENGINE_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)

struct ScreenRay {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    Camera();
    void Reflect(Fields& f) override;

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // Renderers of layer i farther than entry i are not drawn; 0 = the far plane.
    std::vector<float> layerCullDistances;
    std::uint32_t cullingMask = 0xffffffffu;
    float depth = 0;  // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    Vec4 rect{0, 0, 1, 1};  // x, y, width, height in 0..1 of the screen

    // The camera tagged "MainCamera" (or else the first enabled camera); null when none.
    static Camera* Main();

    // Logical pixel size of the viewport.
    float PixelWidth() const;
    float PixelHeight() const;
    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;

    // x, y in logical pixels, z = distance in front of the camera along its forward axis.
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The world point at screen (x, y) and distance z along the forward axis.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // The ray from the near plane through a screen point.
    ScreenRay ScreenPointToRay(const Vec2& screen) const;
    // 0..1 across the viewport, z as above.
    Vec3 WorldToViewportPoint(const Vec3& world) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Six planes (normal inward, plane: dot(n, p) + d >= 0 inside) of a view-projection matrix.
struct Frustum {
    std::array<Vec4, 6> planes;
    static Frustum FromMatrix(const Mat4& viewProjection);
    bool Intersects(const Vec3& center, const Vec3& extents) const;
};

}  // namespace engine
