/*
 * Turns a camera's settings into view and projection matrices, converts points between world,
 * viewport and logical screen pixels, and derives the planes used for culling. Enabling a camera
 * hands it to the current world's render system, whose list Camera::Main searches. The conversions
 * share PixelWidth and PixelHeight, so the viewport rectangle affects them all.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera);

Camera::Camera() : layerCullDistances(32, 0.0f) {}

void Camera::Reflect(Fields& f) {
    // The mask passes through Fields as an int; the default with all bits set goes out as -1 and
    // reads back unchanged.
    int mask = static_cast<int>(cullingMask);
    f("fieldOfView", fieldOfView)("nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane);
    f("layerCullDistances", layerCullDistances)("cullingMask", mask)("depth", depth);
    f("clearFlags", clearFlags)("backgroundColor", backgroundColor)("rect", rect);
    if (f.Reading()) {
        cullingMask = static_cast<std::uint32_t>(mask);
        if (layerCullDistances.size() != 32 && f.Context()) {
            PathScope s(*f.Context(), "layerCullDistances");
            f.Context()->Error("expected 32 distances, got " + std::to_string(layerCullDistances.size()));
        }
        // Runs even without a context to report to, so 32 entries always remain; a list of 3 gains
        // 29 zeros.
        layerCullDistances.resize(32, 0.0f);
        if (nearClipPlane <= 0 || farClipPlane <= nearClipPlane) {
            if (f.Context()) f.Context()->Error("clip planes need 0 < nearClipPlane < farClipPlane");
            nearClipPlane = 0.3f;
            farClipPlane = 1000;
        }
    }
}

void Camera::OnEnable() {
    if (auto* w = World::Current())
        if (auto* rs = w->GetSystem<RenderSystem>()) rs->AddCamera(*this);
}

void Camera::OnDisable() {
    if (auto* w = World::Current())
        if (auto* rs = w->GetSystem<RenderSystem>()) rs->RemoveCamera(*this);
}

Camera* Camera::Main() {
    auto* w = World::Current();
    if (!w) return nullptr;
    auto* rs = w->GetSystem<RenderSystem>();
    if (!rs) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : rs->Cameras()) {
        if (!c->Enabled()) continue;
        if (c->GetEntity().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::PixelWidth() const {
    auto* w = World::Current();
    return (w ? static_cast<float>(w->ScreenWidth()) : 540.0f) * rect.z;
}
float Camera::PixelHeight() const {
    auto* w = World::Current();
    return (w ? static_cast<float>(w->ScreenHeight()) : 960.0f) * rect.w;
}
float Camera::Aspect() const {
    float h = PixelHeight();
    return h > 0 ? PixelWidth() / h : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out, so a scaled entity does not distort the view.
    Mat4 rigid = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(rigid);
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView * Math::Deg2Rad, Aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix() * view;
    float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec3 v = WorldToViewportPoint(world);
    // Dividing by the rectangle gives back the full screen size. With x 0.5 and width 0.5 on a 540
    // pixel screen, the viewport's middle lands at (0.5 + 0.25) * 540 = 405.
    float sw = PixelWidth() / rect.z, sh = PixelHeight() / rect.w;
    return {(rect.x + v.x * rect.z) * sw, (rect.y + v.y * rect.w) * sh, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    float sw = PixelWidth() / rect.z, sh = PixelHeight() / rect.w;
    float vx = (screen.x / sw - rect.x) / rect.z, vy = (screen.y / sh - rect.y) / rect.w;
    float tanHalf = std::tan(fieldOfView * Math::Deg2Rad * 0.5f);
    // Undoes the projection by hand: at fieldOfView 60 and depth 10 the top edge, vy = 1, lies
    // 0.577 * 10 = 5.77 above the axis.
    Vec3 local{(vx * 2 - 1) * tanHalf * Aspect() * screen.z, (vy * 2 - 1) * tanHalf * screen.z, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

ScreenRay Camera::ScreenPointToRay(const Vec2& screen) const {
    Vec3 a = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    Vec3 b = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1});
    return {a, Math::Normalized(b - a)};
}

Frustum Frustum::FromMatrix(const Mat4& m) {
    Frustum f;
    Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]};
    Vec4 r1{m[0][1], m[1][1], m[2][1], m[3][1]};
    Vec4 r2{m[0][2], m[1][2], m[2][2], m[3][2]};
    Vec4 r3{m[0][3], m[1][3], m[2][3], m[3][3]};
    // Clip space keeps x, y and z within -w..w, so each plane is the last row plus or minus
    // another. The near plane r3 + r2 relies on the -1..1 depth that ProjectionMatrix produces.
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& p : f.planes) p /= glm::length(Vec3(p));
    return f;
}

// Compares the centre's signed distance with the box's reach r along the normal. A box is rejected
// only when wholly outside one plane, so one near a frustum corner can pass without being visible.
bool Frustum::Intersects(const Vec3& c, const Vec3& e) const {
    for (auto& p : planes) {
        float r = e.x * std::fabs(p.x) + e.y * std::fabs(p.y) + e.z * std::fabs(p.z);
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    }
    return true;
}

}  // namespace engine
