/*
 * Rewrites a rectangle's size delta, which is relative to the span of its anchors, so that width
 * and height keep the set ratio.
 */
#include "engine/ui/aspect_ratio_fitter.h"

#include <algorithm>

#include "engine/content/registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(AspectRatioFitter);

void AspectRatioFitter::Reflect(Fields& f) { f("aspectMode", aspectMode)("aspectRatio", aspectRatio); }

void AspectRatioFitter::Apply(RectTransform& rt, const Rect& parent) {
    // The floor keeps a zero or negative ratio out of the divisions below.
    float ratio = std::max(aspectRatio, 0.001f);
    Vec2 size = parent.Size() * (rt.AnchorMax() - rt.AnchorMin()) + rt.SizeDelta();
    switch (aspectMode) {
    case AspectMode::None: return;
    case AspectMode::WidthControlsHeight: {
        Vec2 d = rt.SizeDelta();
        // The anchored span is taken off: width 200 at ratio 2 wants height 100, so anchors
        // spanning a parent 300 high give -200.
        d.y = size.x / ratio - parent.height * (rt.AnchorMax().y - rt.AnchorMin().y);
        rt.SetSizeDelta(d);
        return;
    }
    case AspectMode::HeightControlsWidth: {
        Vec2 d = rt.SizeDelta();
        d.x = size.y * ratio - parent.width * (rt.AnchorMax().x - rt.AnchorMin().x);
        rt.SetSizeDelta(d);
        return;
    }
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({1, 1});
        rt.SetAnchoredPosition({0, 0});
        if (parent.width <= 0 || parent.height <= 0) return;
        bool fit = aspectMode == AspectMode::FitInParent;
        // For a 200 by 100 parent and ratio 1, fitting follows the height and gives 100 by 100;
        // enveloping follows the width and gives 200 by 200.
        bool widthLimits = (parent.width / parent.height > ratio) ? !fit : fit;
        Vec2 want = widthLimits ? Vec2{parent.width, parent.width / ratio} : Vec2{parent.height * ratio, parent.height};
        rt.SetSizeDelta(want - parent.Size());
        return;
    }
    }
}

}  // namespace engine
