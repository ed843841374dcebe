/*
 * Sends pointer clicks and clicks from code through one check of the button's state before raising
 * the events.
 */
#include "engine/ui/button.h"

#include "engine/content/registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Button);

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Raise();
    anyClick.Raise(*this);
}

}  // namespace engine
