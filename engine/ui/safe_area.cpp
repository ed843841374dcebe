/*
 * Returns the usable part of the screen: the area last set, cut to the current world's screen, or
 * to 540 x 960 without a world.
 */
#include "engine/ui/safe_area.h"

#include "engine/core/world.h"

namespace engine::SafeArea {
namespace {
std::optional<Rect>& Area() {
    static std::optional<Rect> area;
    return area;
}
}  // namespace

Rect Get() {
    World* w = World::Current();
    Rect screen{0, 0, w ? float(w->ScreenWidth()) : 540.0f, w ? float(w->ScreenHeight()) : 960.0f};
    return Area() ? Area()->Intersect(screen) : screen;
}

void Set(std::optional<Rect> area) { Area() = area; }
}  // namespace engine::SafeArea
