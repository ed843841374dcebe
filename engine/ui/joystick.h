#pragma once
// An on-screen joystick that appears where the finger goes down. The element is the touch area
// (usually the whole screen, with a transparent image that catches raycasts); when pressed, its
// background ring moves to the press point and shows, the handle follows the finger within the
// ring, and Direction() is the handle's offset as a fraction of the ring's radius (length <= 1).
// Releasing the finger hides the ring and zeroes the direction.
//
//   { "name": "Joystick", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], ... },
//       { "type": "Image", "color": [0, 0, 0, 0] },
//       { "type": "Joystick", "background": { "ref": "Background" }, "handle": { "ref": "Background/Handle" } } ],
//     "children": [ { "name": "Background", ... "children": [ { "name": "Handle", ... } ] } ] }
//   engine::Vec2 d = joystick->Direction();                          // x right, y up
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"

namespace engine {

class RectTransform;

class Joystick : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // "background", "handle", "handleRange", "deadZone", "hideWhenReleased"
    void Reflect(Fields& f) override;

    Vec2 Direction() const { return input_; }
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    bool IsHeld() const { return pressed_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

    Ref<RectTransform> background;  // anchored at the area's bottom-left corner while shown
    Ref<RectTransform> handle;      // anchored at the background's centre
    float handleRange = 1;          // how far the handle travels, in ring radii
    float deadZone = 0;             // shorter offsets read as zero
    bool hideWhenReleased = true;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Follow(Vec2 screen);
    void Release();
    // Screen pixels per canvas unit, and the area's bottom-left corner in screen pixels.
    float Scale() const;
    Vec2 AreaOrigin() const;

    bool pressed_ = false;
    Vec2 origin_{0, 0};  // press point, screen pixels
    Vec2 input_{0, 0};
};

}  // namespace engine
