#pragma once
// The part of the screen not covered by notches or rounded corners, in logical pixels (origin
// bottom-left). A desktop window has none, so it is the whole screen unless set (tests, devices).
#include <optional>

#include "engine/ui/rect_transform.h"

namespace engine::SafeArea {
Rect Get();
void Set(std::optional<Rect> area);  // nullopt = the whole screen
}  // namespace engine::SafeArea
