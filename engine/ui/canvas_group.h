#pragma once
// Fades and gates a whole subtree: alpha multiplies through nested groups; a group that is not
// interactable disables the buttons below it; one that does not block raycasts lets the pointer
// through to whatever is underneath.
#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    void Reflect(Fields& f) override;  // "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

protected:
    void Awake() override;
};

// Whether the groups above `c` (its own entity included) allow interaction.
bool GroupsAllowInteraction(const Component& c);

}  // namespace engine
