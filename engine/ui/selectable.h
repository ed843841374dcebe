#pragma once
// Base of the controls: interactable (also through canvas groups), and the tint of the graphic it
// acts on for the normal, pressed and disabled looks.
#include "engine/core/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine {

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    // "interactable", "targetGraphic", "normalColor", "pressedColor", "disabledColor"
    void Reflect(Fields& f) override;
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // defaults to the graphic of its own entity
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Its own flag and every canvas group above it allow interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void Awake() override;
    void LateUpdate() override;  // applies the tint for this frame
    void OnDisable() override;

private:
    bool pressed_ = false;
};

}  // namespace engine
