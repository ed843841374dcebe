#pragma once
// Keeps an element's rectangle at a width-to-height ratio (pictures that must not stretch).
#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_ENUM(AspectMode, None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent)

class AspectRatioFitter : public Component {
public:
    void Reflect(Fields& f) override;  // "aspectMode", "aspectRatio"
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;  // width / height
    // Adjusts the rectangle's size (and for the parent modes its anchors) before it is laid out.
    void Apply(RectTransform& rt, const Rect& parentRect);

protected:
    void Awake() override { RequireRectTransform(*this); }
};

}  // namespace engine
