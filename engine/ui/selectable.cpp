/*
 * Turns interaction state into a tint on the target graphic. Pointer events only record the press;
 * LateUpdate picks the colour from it and from IsInteractable, so a change in a canvas group shows
 * without any notification.
 */
#include "engine/ui/selectable.h"

#include "engine/content/fields.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Selectable::Reflect(Fields& f) {
    f("interactable", interactable)("targetGraphic", targetGraphic)("normalColor", normalColor)(
        "pressedColor", pressedColor)("disabledColor", disabledColor);
}

bool Selectable::IsInteractable() const { return interactable && GroupsAllowInteraction(*this); }

void Selectable::OnPointerDown(PointerEventData&) {
    if (IsInteractable()) pressed_ = true;
}

void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Selectable::Awake() {
    RequireRectTransform(*this);
    if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
}

void Selectable::LateUpdate() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    // Disabled wins over pressed, even while the pointer is still held.
    g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Selectable::OnDisable() {
    pressed_ = false;
    // LateUpdate no longer sets the tint once disabled, so it is restored here.
    if (Graphic* g = targetGraphic.Get()) g->tint = normalColor;
}

}  // namespace engine
