/*
 * Sets up canvas groups and decides whether a component may be interacted with, by walking from
 * its own entity up through its parents.
 */
#include "engine/ui/canvas_group.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Reflect(Fields& f) {
    f("alpha", alpha)("interactable", interactable)("blocksRaycasts", blocksRaycasts)(
        "ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::Awake() { RequireRectTransform(*this); }

bool GroupsAllowInteraction(const Component& c) {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
        std::vector<CanvasGroup*> groups;
        t->GetEntity().GetComponents(groups);
        bool stop = false;
        for (CanvasGroup* g : groups) {
            if (!g->Enabled()) continue;
            if (!g->interactable) return false;
            // Only noted here, so another enabled group on the same entity can still refuse before
            // the walk stops.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return true;
}

}  // namespace engine
