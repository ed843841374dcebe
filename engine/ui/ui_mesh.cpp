/*
 * Transforms vertices to the screen and appends them, with indices and draw commands, to the list
 * given at construction. Quad sends its corners through Vertices and then two triangles through
 * Triangle, which gets the command to extend from Command. The transform is read when vertices are
 * added and the clip when triangles are, so both must be set before an element's geometry.
 */
#include "engine/ui/ui_mesh.h"

namespace engine {

namespace {
// Clamps, then rounds to nearest: 0.5 gives 128 and 1.2 gives 255.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(Math::Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

std::uint32_t UiMesh::Vertices(const UiVertex* v, int count, const Color& color) {
    auto first = static_cast<std::uint32_t>(list_.vertices.size());
    std::uint8_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a);
    static const Mat4 identity{1.0f};
    // m_ points at the caller's matrix, which must stay alive while vertices are added.
    const Mat4& m = m_ ? *m_ : identity;
    for (int i = 0; i < count; ++i) {
        // 2D affine part only: interface elements live in the screen plane.
        float x = m[0][0] * v[i].position.x + m[1][0] * v[i].position.y + m[3][0];
        float y = m[0][1] * v[i].position.x + m[1][1] * v[i].position.y + m[3][1];
        list_.vertices.push_back({x, y, v[i].uv.x, v[i].uv.y, r, g, b, a});
    }
    return first;
}

OverlayCommand& UiMesh::Command(const OverlayTexture* texture) {
    auto& cmds = list_.commands;
    bool clip = clip_.has_value();
    if (!cmds.empty()) {
        OverlayCommand& last = cmds.back();
        bool sameClip = last.clip == clip && (!clip || (last.clipX == clip_->x && last.clipY == clip_->y &&
                                                        last.clipW == clip_->width && last.clipH == clip_->height));
        // Only the latest command may be extended; adding to an earlier one would change the
        // painting order.
        if (last.texture == texture && sameClip) return last;
    }
    OverlayCommand c;
    c.texture = texture;
    c.firstIndex = static_cast<std::uint32_t>(list_.indices.size());
    c.clip = clip;
    if (clip) c.clipX = clip_->x, c.clipY = clip_->y, c.clipW = clip_->width, c.clipH = clip_->height;
    cmds.push_back(c);
    return cmds.back();
}

void UiMesh::Triangle(const OverlayTexture* texture, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    OverlayCommand& cmd = Command(texture);
    list_.indices.push_back(a);
    list_.indices.push_back(b);
    list_.indices.push_back(c);
    cmd.indexCount += 3;
}

void UiMesh::Quad(const OverlayTexture* texture, const Rect& r, Vec2 uvMin, Vec2 uvMax, const Color& color) {
    // uv v grows downwards in the texture while local y grows upwards.
    UiVertex v[4] = {{{r.x, r.y}, {uvMin.x, uvMax.y}},
                     {{r.x, r.y + r.height}, {uvMin.x, uvMin.y}},
                     {{r.x + r.width, r.y + r.height}, {uvMax.x, uvMin.y}},
                     {{r.x + r.width, r.y}, {uvMax.x, uvMax.y}}};
    // The corners run around the rectangle, so the two triangles share the diagonal from the first
    // to the third.
    std::uint32_t i = Vertices(v, 4, color);
    Triangle(texture, i, i + 1, i + 2);
    Triangle(texture, i, i + 2, i + 3);
}

}  // namespace engine
