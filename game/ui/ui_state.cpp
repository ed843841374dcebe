// The interface in the --state-out snapshot: which panels are up (and the pause overlay over them),
// and every button a person could press right now with where it is on the screen, so that a script
// can click what a person would.
#include <algorithm>

#include "engine/content/state_dump.h"
#include "engine/content/json.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ui/pause_menu.h"
#include "game/ui/ui.h"

namespace game {
namespace {

engine::Json PanelName(int id) {
    if (id < 0) return nullptr;
    return engine::EnumName(static_cast<PanelId>(id));
}

engine::Json PanelsSection() {
    engine::Json out = {{"current", nullptr}, {"stack", engine::Json::array()}, {"single", engine::Json::array()},
                        {"overlay", nullptr}};
    if (PauseMenu* pause = PauseMenu::Instance(); pause && pause->IsShown()) out["overlay"] = "Pause";
    UI* ui = UI::Instance();
    if (!ui) return out;
    out["current"] = PanelName(ui->CurrentPanelId());
    for (IPanel* p : ui->StackPanels()) out["stack"].push_back(PanelName(p->Id()));
    for (IPanel* p : ui->ShownSinglePanels()) out["single"].push_back(PanelName(p->Id()));
    return out;
}

// Seen by a person: under a drawn canvas, not faded out completely by its groups, and not covered
// by another element where a finger would press it (its centre).
bool Visible(engine::Button& b, engine::UiSystem* ui, engine::Vec2 centre) {
    engine::Canvas* canvas = b.GetComponent<engine::RectTransform>()->RootCanvas();
    if (!canvas || !canvas->IsActiveAndEnabled()) return false;
    float alpha = 1;
    for (engine::Transform* t = &b.GetTransform(); t; t = t->Parent()) {
        auto* g = t->GetEntity().GetComponent<engine::CanvasGroup>();
        if (!g || !g->IsActiveAndEnabled()) continue;
        alpha *= g->alpha;
        if (g->ignoreParentGroups) break;
    }
    if (alpha <= 0) return false;
    if (!ui) return true;
    return engine::FindHandler<engine::IPointerClickHandler>(ui->RaycastTop(centre)) == &b.GetEntity();
}

engine::Json ButtonsSection() {
    engine::Json out = engine::Json::array();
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
        for (auto& c : corners) lo = glm::min(lo, engine::Vec2(c)), hi = glm::max(hi, engine::Vec2(c));
        if (!Visible(*b, ui, (lo + hi) * 0.5f)) continue;
        engine::Entity& e = b->GetEntity();
        engine::Json components = engine::Json::array();
        for (auto& c : e.Components())
            if (!c->IsDestroyRequested()) components.push_back(c->TypeName());
        auto* panel = e.GetComponentInParent<Panel>();
        auto* label = e.GetComponentInChildren<engine::Text>();
        out.push_back({{"path", e.Path()},
                       {"panel", panel ? PanelName(panel->Id()) : engine::Json(nullptr)},
                       {"components", components},
                       {"text", label ? label->text : std::string()},
                       {"rect", {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}}});
    }
    return out;
}

const bool registered = [] {
    engine::StateDump::AddSection("panels", PanelsSection);
    engine::StateDump::AddSection("buttons", ButtonsSection);
    return true;
}();

}  // namespace
}  // namespace game
