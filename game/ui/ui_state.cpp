// The interface in the --state-out snapshot: which panels are up (and the pause overlay over them),
// and every button a person could press right now with where it is on the screen, so that a script
// can click what a person would.
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "game/ui/pause_menu.h"
#include "game/ui/shown_buttons.h"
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

engine::Json ButtonsSection() {
    engine::Json out = engine::Json::array();
    for (const ShownButton& b : ShownButtons())
        out.push_back({{"path", b.path},
                       {"panel", PanelName(b.panel)},
                       {"components", b.components},
                       {"text", b.text},
                       {"rect", {b.min.x, b.min.y, b.max.x - b.min.x, b.max.y - b.min.y}}});
    return out;
}

const bool registered = [] {
    engine::StateDump::AddSection("panels", PanelsSection);
    engine::StateDump::AddSection("buttons", ButtonsSection);
    return true;
}();

}  // namespace
}  // namespace game
