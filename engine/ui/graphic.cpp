/*
 * Gives drawable elements their shared parts: a rect transform that is looked up once and then
 * reused, and the final colour.
 */
#include "engine/ui/graphic.h"

#include "engine/content/fields.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::Reflect(Fields& f) { f("color", color)("raycastTarget", raycastTarget); }

RectTransform& Graphic::GetRectTransform() {
    if (RectTransform* rt = rect_.Get()) return *rt;
    RectTransform& rt = RequireRectTransform(*this);
    rect_.Reset(&rt);
    return rt;
}

Color Graphic::DrawColor(float groupAlpha) const {
    // The group fades alpha only: 0.8 * 0.5 * 0.5 gives 0.2.
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
}

void Graphic::Awake() { RequireRectTransform(*this); }

}  // namespace engine
