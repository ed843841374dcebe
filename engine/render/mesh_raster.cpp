/*
 * Renders meshes into a kept sample buffer and turns it into a picture. SetView and SetLight come
 * before Draw, which moves vertices to view space, flattens each sub-mesh's material into a Shade
 * and passes the triangles to Triangle for depth test and lighting. Several Draw calls share the
 * depth buffer and so hide one another; nothing empties it, so one raster makes one picture.
 * Resolve only reads the samples and can be repeated with another outline.
 */
#include "engine/render/mesh_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// The material of one sub-mesh, looked up by name once so that the sample loop needs no map
// lookups. `texture` is borrowed from the image held in Draw.
struct MeshRaster::Shade {
    Color base;
    bool pattern = false;
    Color patternColor;
    const OverlayTexture* texture = nullptr;
    Vec2 scale{1, 1}, offset{0, 0};
    bool doubleSided = false;
    float blend = 0;
    Color blendColor;
};

namespace {
// Twice the signed area of a, b, p: zero on the line through a and b, with opposite signs on its
// two sides.
float Edge(const Vec2& a, const Vec2& b, const Vec2& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Nearest texel with repeat wrapping: u = -0.25 and u = 1.75 both read at 0.75. The min matters
// for a tiny negative u, which can round to exactly 1 here and would index one past the last
// column.
Vec4 Sample(const OverlayTexture& t, Vec2 uv) {
    float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
    int x = std::min(t.width - 1, static_cast<int>(u * static_cast<float>(t.width)));
    int y = std::min(t.height - 1, static_cast<int>(v * static_cast<float>(t.height)));
    const std::uint8_t* px = &t.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4];
    return Vec4(px[0], px[1], px[2], px[3]) / 255.0f;
}
}  // namespace

// Sizes and sample count are raised to at least 1. A 256 x 320 picture with 2 samples holds 512 x
// 640 of them; infinite depth lets the first surface in.
MeshRaster::MeshRaster(int width, int height, int samples)
    : width_(std::max(1, width)), height_(std::max(1, height)), samples_(std::max(1, samples)) {
    sw_ = width_ * samples_;
    sh_ = height_ * samples_;
    depth_.assign(static_cast<std::size_t>(sw_) * static_cast<std::size_t>(sh_), std::numeric_limits<float>::infinity());
    color_.assign(depth_.size(), Color{0, 0, 0, 0});
}

void MeshRaster::SetView(const Mat4& worldToView, Vec2 viewMin, Vec2 viewMax) {
    view_ = worldToView;
    viewMin_ = viewMin;
    viewMax_ = viewMax;
}

void MeshRaster::SetLight(const Vec3& towards, const Color& sun, const Color& ambient) {
    float len = glm::length(towards);
    light_ = len > 0 ? towards / len : Vec3{0, 0, 1};
    sun_ = sun;
    ambient_ = ambient;
}

void MeshRaster::Draw(const Mesh& mesh, const Mat4& model, const std::vector<const Material*>& materials) {
    if (materials.empty() || mesh.positions.empty()) return;
    const Mat4 m = view_ * model;
    // Keeps normals perpendicular to surfaces under uneven scale. Their lengths are put right
    // later, per sample in Triangle.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    std::vector<Vec3> p(mesh.positions.size());
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = Vec3(m * Vec4(mesh.positions[i], 1));
    const bool hasNormals = mesh.normals.size() == p.size();
    const bool hasUvs = mesh.uvs.size() == p.size();
    const bool hasColors = mesh.colors.size() == p.size();
    for (std::size_t s = 0; s < mesh.SubMeshCount(); ++s) {
        const Material* mat = materials[std::min(s, materials.size() - 1)];
        if (!mat) continue;
        Shade shade;
        shade.base = mat->color;
        if (mat->HasColor("_TintColor")) {
            Color t = mat->GetColor("_TintColor");
            shade.base = {shade.base.r * t.r, shade.base.g * t.g, shade.base.b * t.b, shade.base.a * t.a};
        }
        const char* slot = MainTextureSlot(mat->shader);
        // This shared pointer must outlive the triangle loop below, because Shade keeps just the
        // raw pointer.
        std::shared_ptr<const OverlayTexture> image = mat->HasTexture(slot) ? mat->GetTextureImage(slot) : nullptr;
        // An image with fewer than four bytes per pixel is left out, as Sample reads without a
        // size check.
        if (image && image->width > 0 && image->rgba.size() >= static_cast<std::size_t>(image->width) * image->height * 4) {
            shade.texture = image.get();
            shade.scale = mat->GetTextureScale(slot);
            shade.offset = mat->GetTextureOffset(slot);
        }
        if (mat->HasColor("_PatternColor")) {
            shade.patternColor = mat->GetColor("_PatternColor");
            shade.pattern = shade.patternColor.a > 0;
        }
        shade.doubleSided = mat->doubleSided;
        shade.blend = Math::Clamp01(mat->GetFloat("_Blend", 0));
        if (shade.blend > 0) shade.blendColor = mat->GetColor("_BlendColor");
        const SubMesh sub = mesh.GetSubMesh(s);
        // A range running past the index list is cut short, and the loop drops a trailing part
        // triangle: from 0 to 8, indices 6 and 7 go unused.
        const std::size_t end = std::min<std::size_t>(sub.firstIndex + sub.indexCount, mesh.indices.size());
        for (std::size_t k = sub.firstIndex; k + 3 <= end; k += 3) {
            Vec3 tp[3], tn[3];
            Vec2 tuv[3];
            Color tc[3];
            bool valid = true;
            for (int v = 0; v < 3 && valid; ++v) {
                const std::uint32_t i = mesh.indices[k + static_cast<std::size_t>(v)];
                valid = i < p.size();
                if (!valid) break;
                tp[v] = p[i];
                tn[v] = hasNormals ? normalMatrix * mesh.normals[i] : Vec3{0, 0, -1};
                tuv[v] = hasUvs ? mesh.uvs[i] : Vec2{0, 0};
                tc[v] = hasColors ? mesh.colors[i] : Color{};
            }
            if (valid) Triangle(tp, tn, tuv, tc, shade);
        }
    }
}

void MeshRaster::Triangle(const Vec3 p[3], const Vec3 n[3], const Vec2 uv[3], const Color c[3], const Shade& shade) {
    // Triangles wind clockwise seen from the front: the cross product points out of the surface.
    const Vec3 faceNormal = glm::cross(p[1] - p[0], p[2] - p[0]);
    // The viewer looks along +z, so a front face has a normal with negative z: (0,0,0), (0,1,0),
    // (1,0,0) gives (0,0,-1). Edge-on faces count as back.
    const bool front = faceNormal.z < 0;
    if (!front && !shade.doubleSided) return;
    const Vec2 span = viewMax_ - viewMin_;
    if (span.x <= 0 || span.y <= 0) return;
    Vec2 s[3];
    // View to sample coordinates, with y turned over because row 0 is the top: in the default view
    // with 640 rows, y = 1 maps to 0 and y = -1 to 640.
    for (int v = 0; v < 3; ++v)
        s[v] = {(p[v].x - viewMin_.x) / span.x * static_cast<float>(sw_), (viewMax_.y - p[v].y) / span.y * static_cast<float>(sh_)};
    const float area = Edge(s[0], s[1], s[2]);
    if (std::fabs(area) < 1e-8f) return;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int x1 = std::min(sw_ - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int y1 = std::min(sh_ - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    // Edge functions step linearly along a row.
    const float inv = 1.0f / area;
    // Change of each weight for one step to the right. Dividing by the signed area makes the
    // weights positive inside for either winding, which double-sided back faces rely on.
    const float a0 = -(s[2].y - s[1].y) * inv, a1 = -(s[0].y - s[2].y) * inv, a2 = -(s[1].y - s[0].y) * inv;
    for (int y = y0; y <= y1; ++y) {
        const Vec2 q0{static_cast<float>(x0) + 0.5f, static_cast<float>(y) + 0.5f};
        // Corner weights at the sample's centre, adding up to 1. w0 is measured from the edge
        // opposite corner 0: 1 at that corner, 0 along the edge.
        float w0 = Edge(s[1], s[2], q0) * inv, w1 = Edge(s[2], s[0], q0) * inv, w2 = Edge(s[0], s[1], q0) * inv;
        for (int x = x0; x <= x1; ++x, w0 += a0, w1 += a1, w2 += a2) {
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            // Plain linear weights are exact here because the view is orthographic.
            const float z = w0 * p[0].z + w1 * p[1].z + w2 * p[2].z;
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(sw_) + static_cast<std::size_t>(x);
            // At equal depth the surface drawn first stays.
            if (z >= depth_[at]) continue;
            Color base = shade.base;
            const Color vc{w0 * c[0].r + w1 * c[1].r + w2 * c[2].r, w0 * c[0].g + w1 * c[1].g + w2 * c[2].g,
                           w0 * c[0].b + w1 * c[1].b + w2 * c[2].b, w0 * c[0].a + w1 * c[1].a + w2 * c[2].a};
            base = {base.r * vc.r, base.g * vc.g, base.b * vc.b, base.a * vc.a};
            Vec3 albedo{base.r, base.g, base.b};
            float alpha = base.a;
            if (shade.texture) {
                const Vec2 t = (w0 * uv[0] + w1 * uv[1] + w2 * uv[2]) * shade.scale + shade.offset;
                const Vec4 tex = Sample(*shade.texture, t);
                if (shade.pattern) {
                    // Red picks the mix: 1 is the main colour, 0 the pattern colour, and 0.25
                    // gives a quarter main and three quarters pattern.
                    albedo = glm::mix(Vec3(shade.patternColor.r, shade.patternColor.g, shade.patternColor.b), albedo, tex.r);
                    alpha *= tex.a;
                } else {
                    albedo *= Vec3(tex);
                    alpha *= tex.a;
                }
            }
            if (alpha < 0.5f) continue;  // cut-outs: drawn or not, like a discard
            if (shade.blend > 0)
                albedo = glm::mix(albedo, Vec3(shade.blendColor.r, shade.blendColor.g, shade.blendColor.b), shade.blend);
            Vec3 normal = w0 * n[0] + w1 * n[1] + w2 * n[2];
            const float len = glm::length(normal);
            normal = len > 0 ? normal / len : Vec3{0, 0, -1};
            if (!front) normal = -normal;
            // light_ points the way the light travels, hence the minus: a surface squarely facing
            // the light gets 1, one turned away gets 0 and only ambient.
            const float ndl = std::max(0.0f, glm::dot(normal, -light_));
            const Vec3 lit = albedo * (Vec3(ambient_.r, ambient_.g, ambient_.b) + Vec3(sun_.r, sun_.g, sun_.b) * ndl);
            // Depth is written after the cut-out test, so holes leave whatever lies behind them
            // visible.
            depth_[at] = z;
            color_[at] = {std::min(lit.x, 1.0f), std::min(lit.y, 1.0f), std::min(lit.z, 1.0f), 1};
        }
    }
}

std::shared_ptr<OverlayTexture> MeshRaster::Resolve(float outlineWidth, const Color& outline) const {
    auto image = std::make_shared<OverlayTexture>();
    image->width = width_;
    image->height = height_;
    image->rgba.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
    std::vector<float> alpha(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    std::vector<Vec3> rgb(alpha.size(), Vec3{0, 0, 0});
    const float perPixel = static_cast<float>(samples_ * samples_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Vec3 sum{0, 0, 0};
            float a = 0;
            for (int j = 0; j < samples_; ++j)
                for (int i = 0; i < samples_; ++i) {
                    const Color& c = color_[static_cast<std::size_t>(y * samples_ + j) * static_cast<std::size_t>(sw_) +
                                            static_cast<std::size_t>(x * samples_ + i)];
                    // Colours are weighted by coverage so that empty samples do not darken edges:
                    // with three of four samples drawn, alpha is 0.75 and the colour is the mean
                    // of those three.
                    sum += Vec3(c.r, c.g, c.b) * c.a;
                    a += c.a;
                }
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            alpha[at] = a / perPixel;
            rgb[at] = a > 0 ? sum / a : Vec3{0, 0, 0};
        }
    // The border: how much of the silhouette lies within the outline's reach of each pixel. The
    // nearest silhouette pixel decides, and it is always one on the silhouette's edge, so only those
    // spread their coverage around them.
    std::vector<float> border(alpha.size(), 0);
    const int reach = static_cast<int>(std::ceil(outlineWidth));
    std::vector<float> weights;
    // Before outline.a, the weight is full up to half a pixel inside the width and fades to 0 half
    // a pixel beyond: for width 2, distance 1 gives 1 and distance 2 gives 0.5. Cells outside the
    // square would weigh 0.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            weights.push_back(Math::Clamp01(outlineWidth + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy))) * outline.a);
    auto alphaAt = [&](int x, int y) {
        // Outside the picture counts as empty, so a figure cut off by the rim has an edge there.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0.0f;
        return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    };
    if (outlineWidth > 0)
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const float a = alphaAt(x, y);
                if (a <= 0) continue;
                if (a >= 1 && alphaAt(x - 1, y) >= 1 && alphaAt(x + 1, y) >= 1 && alphaAt(x, y - 1) >= 1 && alphaAt(x, y + 1) >= 1)
                    continue;  // inside
                std::size_t k = 0;
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx, ++k) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= width_ || yy >= height_) continue;
                        float& b = border[static_cast<std::size_t>(yy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(xx)];
                        // The largest value wins rather than the sum, so overlapping spreads do
                        // not add up and pixel order does not matter.
                        b = std::max(b, a * weights[k]);
                    }
            }
    for (std::size_t at = 0; at < alpha.size(); ++at) {
        // The figure over its border (straight alpha "over").
        const float fa = alpha[at], ba = border[at];
        // With fa = 0.5 and ba = 1 the pixel is opaque, half figure and half outline colour.
        const float a = fa + ba * (1 - fa);
        Vec3 c{0, 0, 0};
        if (a > 0) c = (rgb[at] * fa + Vec3(outline.r, outline.g, outline.b) * ba * (1 - fa)) / a;
        std::uint8_t* px = &image->rgba[at * 4];
        px[0] = static_cast<std::uint8_t>(Math::Clamp01(c.x) * 255 + 0.5f);
        px[1] = static_cast<std::uint8_t>(Math::Clamp01(c.y) * 255 + 0.5f);
        px[2] = static_cast<std::uint8_t>(Math::Clamp01(c.z) * 255 + 0.5f);
        px[3] = static_cast<std::uint8_t>(Math::Clamp01(a) * 255 + 0.5f);
    }
    image->version = 1;
    return image;
}

}  // namespace engine
