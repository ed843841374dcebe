/*
 * Lists the buttons that can be clicked at this moment, with their path, component types, panel,
 * label and bounding box. ShownButtons refreshes the UI, skips inactive or non-interactable
 * buttons, works out each box and passes its centre to Visible, which tests canvas, group alpha
 * and a raycast. Entries hold raw entity pointers, so the list is a snapshot that must not outlive
 * those entities.
 */
#include "game/ui/shown_buttons.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ui/panel.h"

namespace game {
namespace {

// Judges a single point, so a button covered at its centre counts as hidden even if its edges
// show. The button must have a RectTransform, which the caller checks first.
bool Visible(engine::Button& b, engine::UiSystem* ui, engine::Vec2 centre) {
    engine::Canvas* canvas = b.GetComponent<engine::RectTransform>()->RootCanvas();
    if (!canvas || !canvas->IsActiveAndEnabled()) return false;
    float alpha = 1;
    for (engine::Transform* t = &b.GetTransform(); t; t = t->Parent()) {
        auto* g = t->GetEntity().GetComponent<engine::CanvasGroup>();
        if (!g || !g->IsActiveAndEnabled()) continue;
        // Alphas multiply up the parent chain: 0.5 inside 0.5 gives 0.25, and a single zero hides
        // the button. A group that ignores its parents still counts itself before the walk stops.
        alpha *= g->alpha;
        if (g->ignoreParentGroups) break;
    }
    if (alpha <= 0) return false;
    // Without a UI system there is nothing to raycast, so canvas and alpha decide alone.
    if (!ui) return true;
    return engine::FindHandler<engine::IPointerClickHandler>(ui->RaycastTop(centre)) == &b.GetEntity();
}

}  // namespace

bool ShownButton::Has(const std::string& componentType) const {
    return std::find(components.begin(), components.end(), componentType) != components.end();
}

std::vector<ShownButton> ShownButtons() {
    std::vector<ShownButton> out;
    engine::World* world = engine::World::Current();
    if (!world) return out;
    engine::UiSystem* ui = engine::UiSystem::Get();
    if (ui) ui->Refresh(false);
    for (engine::Button* b : world->FindObjectsOfType<engine::Button>()) {
        auto* rt = b->GetComponent<engine::RectTransform>();
        if (!rt || !b->IsActiveAndEnabled() || !b->IsInteractable()) continue;
        engine::Vec3 corners[4];
        rt->GetWorldCorners(corners);
        engine::Vec2 lo{corners[0]}, hi{corners[0]};
        // Taking the extremes of all four corners keeps lo below hi even for a rotated or mirrored
        // rectangle.
        for (auto& c : corners) lo = glm::min(lo, engine::Vec2(c)), hi = glm::max(hi, engine::Vec2(c));
        if (!Visible(*b, ui, (lo + hi) * 0.5f)) continue;
        engine::Entity& e = b->GetEntity();
        ShownButton shown;
        shown.entity = &e;
        shown.path = e.Path();
        // Components already waiting to be destroyed are left out, so Has does not report them.
        for (auto& c : e.Components())
            if (!c->IsDestroyRequested()) shown.components.push_back(c->TypeName());
        if (auto* panel = e.GetComponentInParent<Panel>()) shown.panel = static_cast<int>(panel->Id());
        if (auto* label = e.GetComponentInChildren<engine::Text>()) shown.text = label->text;
        shown.min = lo;
        shown.max = hi;
        out.push_back(std::move(shown));
    }
    return out;
}

}  // namespace game
