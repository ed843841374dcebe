#pragma once
// An on/off control: a click flips isOn; the check graphic is shown only while on.
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    void Reflect(Fields& f) override;  // Selectable's fields, "isOn", "graphic"
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Raises onValueChanged when the value changes (and `notify`).
    void SetIsOn(bool on, bool notify = true);
    void OnPointerClick(PointerEventData& e) override;

protected:
    void LateUpdate() override;

private:
    bool isOn_ = true;
};

}  // namespace engine
