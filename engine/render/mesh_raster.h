#pragma once
// Draws lit meshes into a picture on the CPU: images made once and kept (portraits of figures for
// the interface), the same with or without a window. Orthographic, depth-tested, supersampled; the
// shading follows the Lit shader's albedo (main colour, vertex colours, two-colour pattern masks)
// under one directional light and an ambient term, without shadows or fog.
//
//   engine::MeshRaster raster(256, 320);
//   raster.SetView(worldToView, {-0.6f, -0.1f}, {0.6f, 1.7f});   // view-space corners of the picture
//   raster.Draw(*mesh, model, {material.get()});
//   std::shared_ptr<engine::OverlayTexture> picture = raster.Resolve();
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/overlay.h"

namespace engine {

class MeshRaster {
public:
    // `samples` per axis per pixel (2: four samples a pixel, smooth edges).
    MeshRaster(int width, int height, int samples = 2);

    // World to view space (x right, y up, z away from the viewer: the left-handed view) and the
    // view-space rectangle that fills the picture (its aspect should match the picture's).
    void SetView(const Mat4& worldToView, Vec2 viewMin, Vec2 viewMax);
    // `towards`: the direction the light travels, in view space.
    void SetLight(const Vec3& towards, const Color& sun, const Color& ambient);

    // Sub-mesh k in materials[k] (the last one for the rest); a null material skips its sub-mesh.
    void Draw(const Mesh& mesh, const Mat4& model, const std::vector<const Material*>& materials);

    // The picture, straight alpha, row 0 at the top; transparent where nothing was drawn. With an
    // outline width above 0, the silhouette gets a border of that many pixels in `outline`.
    std::shared_ptr<OverlayTexture> Resolve(float outlineWidth = 0, const Color& outline = {0, 0, 0, 1}) const;

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    struct Shade;
    void Triangle(const Vec3 p[3], const Vec3 n[3], const Vec2 uv[3], const Color c[3], const Shade& shade);

    int width_, height_, samples_, sw_, sh_;
    Mat4 view_{1.0f};
    Vec2 viewMin_{-1, -1}, viewMax_{1, 1};
    Vec3 light_{0, 0, 1};
    Color sun_{1, 1, 1, 1}, ambient_{0.4f, 0.4f, 0.4f, 1};
    std::vector<float> depth_;
    std::vector<Color> color_;  // alpha 0 where nothing was drawn
};

}  // namespace engine
