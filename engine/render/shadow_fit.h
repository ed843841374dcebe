#pragma once
// Where the sun's shadow map looks: two cascades over the part of the view where shadows are drawn,
// a sharp one near the camera (the heroine and the road ahead of her) and a coarser one beyond it.
// Each cascade is a square around the bounding sphere of its slice of the view, moved in whole
// shadow-map texels, so shadows keep still while the camera runs and turns.
#include <array>

#include "engine/core/math.h"
#include "engine/render/camera.h"

namespace engine {

struct ShadowCascades {
    static constexpr int Count = 2;
    std::array<Mat4, Count> viewProjection{Mat4(1.0f), Mat4(1.0f)};
    std::array<float, Count> end{};        // distance along the camera's forward axis where each ends
    std::array<float, Count> texelSize{};  // world size of one shadow-map texel
    std::array<Frustum, Count> frusta{};
    // Whether a caster with these world bounds can throw a shadow into any cascade.
    bool Reaches(const Vec3& center, const Vec3& extents) const;
};

// `view` is the camera's view matrix; `mapSize` the texels on a side of one cascade's square.
ShadowCascades FitShadowCascades(const Camera& camera, const Mat4& view, const Vec3& sunDirection, float distance,
                                 int mapSize);

}  // namespace engine
