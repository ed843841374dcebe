#pragma once
// Clips the drawing and the pointer hits of everything below it to its rectangle (scroll views).
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class RectMask2D : public Component {
protected:
    void Awake() override { RequireRectTransform(*this); }
};

}  // namespace engine
