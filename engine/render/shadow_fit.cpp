#include "engine/render/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>


namespace engine {

namespace {
// Casters this far towards the sun beyond a cascade's square still shade it (tall walls, the finish).
constexpr float CasterReach = 60;
// Split between an even and a logarithmic division of the distance: most detail near the camera.
constexpr float SplitBlend = 0.6f;
}  // namespace

bool ShadowCascades::Reaches(const Vec3& center, const Vec3& extents) const {
    for (const Frustum& f : frusta)
        if (f.Intersects(center, extents)) return true;
    return false;
}

ShadowCascades FitShadowCascades(const Camera& camera, const Mat4& view, const Vec3& sunDirection, float distance,
                                 int mapSize) {
    ShadowCascades out;
    float nearPlane = std::max(camera.nearClipPlane, 0.01f);
    float farPlane = std::max(std::min(camera.farClipPlane, distance), nearPlane + 0.1f);
    float logSplit = nearPlane * std::sqrt(farPlane / nearPlane), evenSplit = (nearPlane + farPlane) * 0.5f;
    out.end = {SplitBlend * logSplit + (1 - SplitBlend) * evenSplit, farPlane};

    Vec3 dir = Math::Normalized(sunDirection);
    Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Mat4 lightView = glm::lookAtLH(Vec3{0, 0, 0}, dir, up);
    Mat4 toWorld = glm::inverse(view);
    float tanY = std::tan(camera.fieldOfView * 0.5f * Math::Deg2Rad), tanX = tanY * camera.Aspect();
    float from = nearPlane;
    for (int c = 0; c < ShadowCascades::Count; ++c) {
        float to = out.end[static_cast<std::size_t>(c)];
        // The slice's corners in world space; the view looks along +z.
        Vec3 corners[8];
        Vec3 centre{0, 0, 0};
        for (int i = 0; i < 8; ++i) {
            float z = (i & 4) ? to : from;
            Vec3 local{((i & 1) ? 1.f : -1.f) * tanX * z, ((i & 2) ? 1.f : -1.f) * tanY * z, z};
            corners[i] = Vec3(toWorld * Vec4(local, 1.0f));
            centre += corners[i] / 8.0f;
        }
        float radius = 0;
        for (const Vec3& p : corners) radius = std::max(radius, glm::length(p - centre));
        radius = std::ceil(radius * 4.0f) / 4.0f;  // steps of 25 cm: the square's size does not flicker
        float texel = 2 * radius / float(mapSize);
        Vec3 lc = Vec3(lightView * Vec4(centre, 1.0f));
        lc.x = std::floor(lc.x / texel) * texel;
        lc.y = std::floor(lc.y / texel) * texel;
        out.viewProjection[static_cast<std::size_t>(c)] =
            glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, lc.z - radius - CasterReach,
                            lc.z + radius) *
            lightView;
        out.texelSize[static_cast<std::size_t>(c)] = texel;
        out.frusta[static_cast<std::size_t>(c)] = Frustum::FromMatrix(out.viewProjection[static_cast<std::size_t>(c)]);
        from = to;
    }
    return out;
}

}  // namespace engine
