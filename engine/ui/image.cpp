/*
 * Builds the triangles for a sprite, a run-time texture or a plain colour. Populate fits the
 * rectangle, refreshes the cached atlas region, picks the texture and emits one quad or, for a
 * radial fill, a triangle fan. UvMap ties every emitted point to its place in the picture.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Image);

void Image::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("sprite", sprite)("preserveAspect", preserveAspect)("imageType", type)("fillMethod", fillMethod)(
        "fillAmount", fillAmount)("fillOrigin", fillOrigin)("fillClockwise", fillClockwise);
}

bool Image::SetSprite(const std::string& name) {
    SpritePtr s = SpriteLibrary::Named(name);
    if (!s) return false;
    sprite = std::move(s);
    return true;
}

Rect Image::DrawnRect() { return DrawnRect(GetRectTransform().GetRect()); }

Rect Image::DrawnRect(const Rect& laidOut) {
    Rect r = laidOut;
    // Returning empty rectangles unchanged also keeps the divisions below away from zero.
    if (!preserveAspect || r.width <= 0 || r.height <= 0) return r;
    float aspect = 1;
    if (texture && texture->width > 0 && texture->height > 0) aspect = float(texture->width) / float(texture->height);
    else if (sprite) aspect = sprite->Aspect();
    else return r;
    Vec2 pivot = GetRectTransform().Pivot();
    // Too wide: 200x100 with aspect 1 becomes 100 wide, and a pivot of 0.5 moves x by 50, so the
    // pivot point stays put.
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

namespace {
// Maps a point of the full drawn rectangle to texture coordinates within a region; v is flipped,
// so the bottom edge gets uvMax.y.
struct UvMap {
    Rect r;
    SpriteAtlas::Region g;
    Vec2 operator()(Vec2 p) const {
        float tx = r.width > 0 ? (p.x - r.x) / r.width : 0, ty = r.height > 0 ? (p.y - r.y) / r.height : 0;
        return {g.uvMin.x + (g.uvMax.x - g.uvMin.x) * tx, g.uvMax.y - (g.uvMax.y - g.uvMin.y) * ty};
    }
};
}  // namespace

void Image::Populate(UiMesh& mesh, const UiDrawContext& ctx) {
    Rect r = DrawnRect(GetRectTransform().LaidOutRect());
    if (r.width <= 0 || r.height <= 0) return;
    float amount = Math::Clamp01(fillAmount);
    if (type == ImageType::Filled && amount <= 0) return;
    const Mat4& m = *ctx.localToScreen;
    // The lengths of the matrix's first two columns are the axis scales, so this is the size in
    // screen pixels even under rotation.
    Vec2 px{glm::length(Vec2(m[0])) * r.width, glm::length(Vec2(m[1])) * r.height};
    // The region is fetched again when the atlas generation, the sprite or the pixel size changes.
    // The initial size of -1 never matches, which forces the first fetch.
    if (regionGeneration_ != SpriteAtlas::Generation() || regionSprite_ != sprite.get() || regionSize_ != px) {
        region_ = sprite ? SpriteAtlas::Get(sprite, px.x, px.y) : SpriteAtlas::White();
        regionGeneration_ = SpriteAtlas::Generation();
        regionSprite_ = sprite.get();
        regionSize_ = px;
    }
    const OverlayTexture* tex = &SpriteAtlas::Texture();
    UvMap uv{r, region_};
    if (texture && texture->width > 0 && !texture->rgba.empty()) {
        tex = texture.get();
        uv.g = {{0, 0}, {1, 1}};
    }
    Color c = DrawColor(ctx.alpha);
    // Coordinates come from the full rectangle's mapping, so a partial fill crops the picture
    // instead of squeezing it.
    auto quad = [&](Rect q) { mesh.Quad(tex, q, uv({q.x, q.y + q.height}), uv({q.x + q.width, q.y}), c); };
    if (type == ImageType::Simple || amount >= 1) return quad(r);
    switch (fillMethod) {
    case FillMethod::Horizontal: {
        float w = r.width * amount;
        return quad({fillOrigin == 1 ? r.x + r.width - w : r.x, r.y, w, r.height});
    }
    case FillMethod::Vertical: {
        float h = r.height * amount;
        return quad({r.x, fillOrigin == 1 ? r.y + r.height - h : r.y, r.width, h});
    }
    case FillMethod::Radial360: {
        // Degrees counter-clockwise from the positive x axis, indexed by fillOrigin.
        static const float originAngle[4] = {-90, 0, 90, 180};
        float start = originAngle[std::clamp(fillOrigin, 0, 3)];
        float dir = fillClockwise ? -1.0f : 1.0f;
        float sweep = amount * 360.0f;
        Vec2 centre = r.Center(), half = r.Size() * 0.5f;
        // Boundary angles: the start, every corner inside the sweep, the end.
        std::vector<float> rel{0.0f};
        for (Vec2 corner : {Vec2{1, 1}, Vec2{-1, 1}, Vec2{-1, -1}, Vec2{1, -1}}) {
            float a = std::atan2(corner.y * half.y, corner.x * half.x) * Math::Rad2Deg;
            // Angle travelled from the start to this corner; 720 keeps fmod's input positive. In a
            // square filled clockwise from the top, the upper right corner gives -(45 - 90) + 720
            // = 765, hence 45.
            float d = std::fmod(dir * (a - start) + 720.0f, 360.0f);
            if (d > 0 && d < sweep) rel.push_back(d);
        }
        rel.push_back(sweep);
        std::sort(rel.begin(), rel.end());
        std::vector<UiVertex> v{{centre, uv(centre)}};
        for (float d : rel) {
            float a = (start + dir * d) * Math::Deg2Rad;
            Vec2 ray{std::cos(a), std::sin(a)};
            // Distance to the nearer side along the ray. An almost axis-parallel ray gets 1e9 for
            // the side it never meets, so the other one wins.
            float t = std::min(std::fabs(ray.x) > 1e-6f ? half.x / std::fabs(ray.x) : 1e9f,
                               std::fabs(ray.y) > 1e-6f ? half.y / std::fabs(ray.y) : 1e9f);
            Vec2 p = centre + ray * t;
            v.push_back({p, uv(p)});
        }
        std::uint32_t first = mesh.Vertices(v.data(), int(v.size()), c);
        // Vertex 0 is the centre. A quarter of a square from the top has boundary angles 0, 45 and
        // 90, giving two triangles.
        for (std::uint32_t i = 1; i + 1 < v.size(); ++i) mesh.Triangle(tex, first, first + i, first + i + 1);
        return;
    }
    }
}

}  // namespace engine
