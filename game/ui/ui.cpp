/*
 * Moves between panels through refs that can go empty when a panel is destroyed, so searches skip
 * empty entries. Open is the central path: it records the id, starts hiding the top, then looks in
 * the stack, among the known instances and last among the templates. PushAndShow puts the result
 * on top, and Back re-enters Open with an earlier id. Hiding and showing are routines, so the two
 * can overlap. Awake has to come first, since it fills the lists that Open searches.
 */
#include "game/ui/ui.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace game {

ENGINE_REGISTER_COMPONENT(UI);

int TemplatePanelId(const engine::Template& t) {
    int id = -1;
    engine::ReadRootComponent<Panel>(t, [&id](const Panel& p) { id = p.Id(); });
    return id;
}

void UI::Reflect(engine::Fields& f) {
    f("_initPanelId", _initPanelId)("_maxCountHistory", _maxCountHistory)("_canvasPanels", _canvasPanels)(
        "_prefabPanels", _prefabPanels);
}

void UI::Awake() {
    ClaimInstance(this);  // a second switcher does not replace the first
    _canvas.Reset(GetComponent<engine::Canvas>());
    _stack.clear();
    _panels.clear();
    _history.clear();
    for (auto& e : _canvasPanels)
        if (e)
            if (auto* p = e->GetComponent<IPanel>()) _panels.emplace_back(p);
    // Runs parallel to _prefabPanels, index by index, with -1 for an empty slot, so that
    // FindTemplate need not read the templates again.
    _prefabIds.clear();
    for (auto& t : _prefabPanels) _prefabIds.push_back(t ? TemplatePanelId(*t) : -1);
    // Comes last because Open searches the lists filled above.
    Open(_initPanelId, nullptr);
}

// Starts hiding the top panel unless it already has the wanted id, so reopening the current panel
// does not hide it. The stack itself is left as it is.
void UI::HideRule(int id) {
    if (_stack.empty()) return;
    auto& top = _stack.back();
    if (top && top->Id() != id) StartRoutine(HidePanel(top));
}

void UI::HandData(IPanel& panel, const DataPtr& data) {
    if (!data) return;
    for (auto* consumer : panel.PanelEntity().GetComponents<IDataConsumer>()) consumer->SetData(data);
}

void UI::PushAndShow(IPanel& panel, const DataPtr& data) {
    _stack.emplace_back(&panel);
    // Activation comes before the data, because a consumer may start routines in SetData;
    // WinGameLogic, for one, counts its coins up there only while active.
    if (!panel.PanelEntity().ActiveSelf()) panel.PanelEntity().SetActive(true);
    HandData(panel, data);
    StartRoutine(panel.Show());
}

void UI::Open(PanelId panelId, DataPtr data) {
    const int id = static_cast<int>(panelId);
    _history.push_back(id);
    // Drops the oldest id. With a length of 2, opening A, B and C leaves B and C, so
    // GetPreviousPanelId gives B. A length of 0 or less keeps the history empty.
    if (int(_history.size()) > std::max(_maxCountHistory, 0)) _history.erase(_history.begin());

    HideRule(id);

    IPanel* found = nullptr;
    auto inStack = std::find_if(_stack.rbegin(), _stack.rend(), [id](auto& p) { return p && p->Id() == id; });
    if (inStack != _stack.rend()) {
        // Read before the erase, which removes this entry along with those above it. With A, B, C
        // on the stack and B wanted, only A remains, and PushAndShow then puts B back on top.
        found = inStack->Get();
        // Popped above it are not hidden again: the hide rule already took care of the top.
        _stack.erase(std::next(inStack).base(), _stack.end());
    } else {
        for (auto& p : _panels)
            if (p && p->Id() == id) {
                found = p.Get();
                break;
            }
    }
    if (found) {
        PushAndShow(*found, data);
        return;
    }

    const auto* t = FindTemplate(id);
    if (!t) return;  // nothing carries this id: the current panel is hidden and nothing shown
    IPanel* created = CreateFromTemplate(**t);
    if (!created) return;
    HideRule(id);
    // Remembered so that a later Open can reuse the instance; HidePanel drops it again if it is
    // destroyable.
    _panels.emplace_back(created);
    PushAndShow(*created, data);
}

void UI::Back() {
    if (_stack.empty()) return;
    int current = CurrentPanelId();
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if (*it && (*it)->Id() != current) {
            // Open cuts the stack down to this panel, so A, B becomes A. It also invalidates the
            // iterator, which is why the loop must end right after it.
            Open(static_cast<PanelId>((*it)->Id()), nullptr);
            return;
        }
}

int UI::CurrentPanelId() const {
    for (auto it = _stack.rbegin(); it != _stack.rend(); ++it)
        if (*it) return (*it)->Id();
    return -1;
}

int UI::GetPreviousPanelId() const { return _history.empty() ? -1 : _history.front(); }

IPanel* UI::CreateSinglePanel(PanelId panelId, DataPtr data) {
    const auto* t = FindTemplate(static_cast<int>(panelId));
    if (!t) {
        engine::Log::Error("no panel template for " + engine::EnumName(panelId));
        return nullptr;
    }
    IPanel* panel = CreateFromTemplate(**t);
    if (!panel) return nullptr;
    // Kept apart from _panels and _stack, so Open never reuses a single panel and Back does not
    // return to one.
    _singles.emplace_back(panel);
    // Entries whose panels are gone are swept out at each creation, which keeps the list from
    // growing.
    std::erase_if(_singles, [](auto& p) { return !p; });
    if (!panel->PanelEntity().ActiveSelf()) panel->PanelEntity().SetActive(true);
    HandData(*panel, data);
    StartRoutine(panel->Show());
    return panel;
}

std::vector<IPanel*> UI::StackPanels() const {
    std::vector<IPanel*> v;
    for (auto& p : _stack)
        if (p) v.push_back(p.Get());
    return v;
}

std::vector<IPanel*> UI::ShownSinglePanels() const {
    std::vector<IPanel*> v;
    for (auto& p : _singles)
        if (p && p->PanelEntity().ActiveInHierarchy()) v.push_back(p.Get());
    return v;
}

engine::Routine UI::HidePanel(engine::Ref<IPanel> panel) {
    if (!panel || !panel->PanelEntity().ActiveSelf()) co_return;
    bool destroyable = panel->GetComponent<IDestroyable>() != nullptr;
    // Done before the wait, so that the search of known instances in Open no longer finds a panel
    // that is about to be destroyed.
    if (destroyable) std::erase_if(_panels, [&](auto& p) { return !p || p == panel; });
    engine::Routine hide = panel->Hide();
    co_await hide;
    // The panel may have disappeared during the wait, so the ref is tested again here, and once
    // more after its own Destroy has run.
    if (!destroyable || !panel) co_return;
    if (auto* d = panel->GetComponent<IDestroyable>()) d->Destroy();
    if (panel) engine::World::Get().Destroy(&panel->PanelEntity());
}

const std::shared_ptr<const engine::Template>* UI::FindTemplate(int id) const {
    // The first matching template wins. The index check keeps the lookup inside _prefabIds should
    // the two lists differ in length.
    for (std::size_t i = 0; i < _prefabPanels.size(); ++i)
        if (_prefabPanels[i] && i < _prefabIds.size() && _prefabIds[i] == id) return &_prefabPanels[i];
    return nullptr;
}

IPanel* UI::CreateFromTemplate(const engine::Template& t) {
    engine::Entity* parent = _canvas ? &_canvas->GetEntity() : &GetEntity();
    engine::Entity* e = engine::Instantiate(t, parent);
    if (!e) return nullptr;
    if (auto* p = e->GetComponent<IPanel>()) return p;
    engine::Log::Error(t.Path() + ": the template's root has no Panel");
    // The rejected instance is destroyed, so a failed creation leaves no entity under the canvas.
    engine::World::Get().Destroy(e);
    return nullptr;
}

}  // namespace game
