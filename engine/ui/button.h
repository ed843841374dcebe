#pragma once
// A clickable control: a press and a release over it raise onClick once, when interactable.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    // Every button's clicks, after its own onClick: what a click sound listens to.
    static inline Event<Button&> anyClick;
    void OnPointerClick(PointerEventData& e) override;
    // Clicks from code (keyboard shortcuts, tests of panels), with the same interactable rule.
    void Press();
};

}  // namespace engine
