#pragma once
// Batches interface triangles into a canvas draw list: consecutive triangles with the same texture
// and clip rectangle share one command.
#include <optional>

#include "engine/core/math.h"
#include "engine/render/overlay.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct UiVertex {
    Vec2 position;  // element local space
    Vec2 uv;
};

// What a graphic needs to emit itself: where its local space lands on the screen and how its
// colour is modulated by canvas groups.
struct UiDrawContext {
    const Mat4* localToScreen = nullptr;
    float alpha = 1;      // product of the canvas groups
    float pixelScale = 1;  // screen pixels per canvas unit
};

class UiMesh {
public:
    explicit UiMesh(OverlayDrawList& list) : list_(list) {}
    void SetClip(std::optional<Rect> clip) { clip_ = clip; }
    void SetTransform(const Mat4& localToScreen) { m_ = &localToScreen; }
    // Appends vertices (transformed to the screen) and returns the index of the first one.
    std::uint32_t Vertices(const UiVertex* v, int count, const Color& color);
    // Triangle indices relative to `first`; starts a new command when texture or clip changed.
    void Triangle(const OverlayTexture* texture, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void Quad(const OverlayTexture* texture, const Rect& local, Vec2 uvMin, Vec2 uvMax, const Color& color);

private:
    OverlayCommand& Command(const OverlayTexture* texture);
    OverlayDrawList& list_;
    std::optional<Rect> clip_;
    const Mat4* m_ = nullptr;
};


}  // namespace engine
