#pragma once
// A screen-space canvas: the root of a tree of interface elements, scaled from the reference
// resolution to the logical screen and drawn after the 3D scene as one draw list.
#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/render/overlay.h"

namespace engine {

// Camera canvases are drawn beneath every overlay canvas (there is no depth test against the scene).
ENGINE_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera)

class Canvas : public Component {
public:
    static constexpr float ReferenceWidth = 1242, ReferenceHeight = 2208;

    void Reflect(Fields& f) override;  // "renderMode", "sortingOrder", "referenceResolution", "matchWidthOrHeight"

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    Vec2 referenceResolution{ReferenceWidth, ReferenceHeight};
    float matchWidthOrHeight = 0;  // 0 = match the width, 1 = the height, between = blend (log scale)

    // Screen pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    // Where the canvas sits among all canvases when drawing and hit-testing (higher = on top).
    int DrawOrder() const;
    // Sizes its rectangle to the screen and places itself at the screen centre.
    void UpdateRoot();

    OverlayDrawList& DrawList() { return drawList_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    OverlayDrawList drawList_;
};

}  // namespace engine
