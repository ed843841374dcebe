/*
 * Keeps an on/off value that clicks flip, raises an event when it changes and lets LateUpdate
 * carry it over to the check graphic.
 */
#include "engine/ui/toggle.h"

#include "engine/content/registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Toggle);

void Toggle::Reflect(Fields& f) {
    Selectable::Reflect(f);
    f("isOn", isOn_)("graphic", graphic);
}

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn_) return;
    // Stored before the event, so a listener calling IsOn sees the new value.
    isOn_ = on;
    if (notify) onValueChanged.Raise(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    if (Graphic* g = graphic.Get(); g && g->Enabled() != isOn_) g->SetEnabled(isOn_);
}

}  // namespace engine
