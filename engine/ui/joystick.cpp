/*
 * Turns a held pointer into a direction vector. A press fixes the origin and places the ring,
 * Update then follows the pointer each frame, and Release, reached from pointer-up or disabling,
 * resets the input and the handle.
 */
#include "engine/ui/joystick.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Joystick);

void Joystick::Reflect(Fields& f) {
    f("background", background)("handle", handle)("handleRange", handleRange)("deadZone", deadZone)(
        "hideWhenReleased", hideWhenReleased);
}

void Joystick::Awake() {
    if (background) {
        // Anchoring to the bottom-left corner makes the anchored position an offset from the point
        // AreaOrigin returns.
        background->SetAnchorMin({0, 0});
        background->SetAnchorMax({0, 0});
        if (hideWhenReleased) background->GetEntity().SetActive(false);
    }
}

float Joystick::Scale() const {
    auto* rt = GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

Vec2 Joystick::AreaOrigin() const {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return {0, 0};
    Vec3 corners[4];
    rt->GetWorldCorners(corners);
    return {corners[0].x, corners[0].y};
}

void Joystick::OnPointerDown(PointerEventData& e) {
    pressed_ = true;
    origin_ = e.position;
    if (background) {
        background->GetEntity().SetActive(true);
        // Converts pixels to canvas units: 300 pixels from the corner at scale 2 is 150 units.
        background->SetAnchoredPosition((origin_ - AreaOrigin()) / Scale());
    }
    Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData&) { Release(); }

void Joystick::OnDisable() { Release(); }

void Joystick::Update() {
    if (pressed_) Follow(Input::MousePosition());
}

void Joystick::Follow(Vec2 screen) {
    float radius = 50;  // canvas units, when there is no ring to measure
    if (background) radius = background->GetRect().width * 0.5f;
    // The lower bound keeps the division valid when the ring's width or handleRange is zero.
    const float pixels = std::max(1e-3f, radius * Scale() * handleRange);
    // With radius 50, scale 2 and range 1, a 60 pixel offset gives 0.6 and moves the handle 30
    // units.
    Vec2 d = (screen - origin_) / pixels;
    float length = glm::length(d);
    if (length > 1) d /= length, length = 1;
    // The dead zone affects only the reported input; the handle still moves, and longer offsets
    // are not rescaled.
    input_ = length < deadZone ? Vec2{0, 0} : d;
    if (handle) handle->SetAnchoredPosition(d * radius * handleRange);
}

void Joystick::Release() {
    pressed_ = false;
    input_ = {0, 0};
    if (handle) handle->SetAnchoredPosition({0, 0});
    if (background && hideWhenReleased) background->GetEntity().SetActive(false);
}

}  // namespace engine
