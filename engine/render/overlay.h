#pragma once
// The hand-off from the interface to the renderer: each canvas submits one draw list per frame
// (logical screen pixels, origin bottom-left, sorted by sorting order) and the renderer draws the
// lists after the 3D scene with alpha blending. Textures are CPU-side images the renderer uploads
// whenever their version changes (sprite atlas, glyph atlas).
#include <cstdint>
#include <vector>

namespace engine {

struct OverlayTexture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4
    std::uint64_t version = 0;       // bump after changing pixels
};

struct OverlayVertex {
    float x, y;      // logical pixels
    float u, v;      // texture coordinates, 0..1, v = 0 at the top row of the texture
    std::uint8_t r, g, b, a;
};

struct OverlayCommand {
    const OverlayTexture* texture = nullptr;  // null = plain colour
    std::uint32_t firstIndex = 0, indexCount = 0;
    bool clip = false;  // scissor rectangle in logical pixels
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

struct OverlayDrawList {
    int sortingOrder = 0;
    std::vector<OverlayVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<OverlayCommand> commands;
    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

namespace Overlay {
// Called during the Render phase before the renderer draws (interface systems run first); the
// list must stay alive until the end of the frame. Cleared every frame by the renderer.
void Submit(const OverlayDrawList* list);
const std::vector<const OverlayDrawList*>& Submitted();  // sorted by sortingOrder, stable
void ClearSubmitted();
}  // namespace Overlay

}  // namespace engine
