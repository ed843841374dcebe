#pragma once
// The panel switcher: one panel of the main stack is shown at a time. Opening a panel hides the one
// on top, reuses an existing instance or creates one from its template, hands it the data and
// shows it. Single panels (warnings, fades) are created on top without touching the stack.
#include <memory>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "game/core/enums.h"
#include "game/ui/panel.h"

namespace engine {
class Canvas;
}

namespace game {

class UI : public engine::Component, public engine::SceneSingleton<UI> {
public:
    // "_initPanelId", "_maxCountHistory", "_canvasPanels", "_prefabPanels"
    void Reflect(engine::Fields& f) override;

    void Open(PanelId id, DataPtr dataProvider = nullptr);
    void Back();
    // The id on top of the stack; -1 while the stack is empty.
    int CurrentPanelId() const;
    // The oldest id in the history (with the default length, the panel opened before the current).
    int GetPreviousPanelId() const;
    // Creates and shows a panel outside the stack; null (and an error line) without a template.
    IPanel* CreateSinglePanel(PanelId id, DataPtr dataProvider = nullptr);

    // Live panels of the stack, bottom to top, and the single panels still shown.
    std::vector<IPanel*> StackPanels() const;
    std::vector<IPanel*> ShownSinglePanels() const;

protected:
    void Awake() override;

private:
    void HideRule(int id);
    void PushAndShow(IPanel& panel, const DataPtr& data);
    engine::Routine HidePanel(engine::Ref<IPanel> panel);
    const std::shared_ptr<const engine::Template>* FindTemplate(int id) const;
    IPanel* CreateFromTemplate(const engine::Template& t);
    static void HandData(IPanel& panel, const DataPtr& data);

    PanelId _initPanelId = PanelId::StartPanel;
    int _maxCountHistory = 2;
    std::vector<engine::Ref<engine::Entity>> _canvasPanels;
    std::vector<std::shared_ptr<const engine::Template>> _prefabPanels;
    engine::Ref<engine::Canvas> _canvas;
    std::vector<engine::Ref<IPanel>> _stack;  // top last
    std::vector<int> _history;                // oldest first
    std::vector<engine::Ref<IPanel>> _panels;
    std::vector<engine::Ref<IPanel>> _singles;
    std::vector<int> _prefabIds;  // panel id of each template, -1 when it carries none
};

// The panel id a template's root declares (nested templates followed), or -1.
int TemplatePanelId(const engine::Template& t);

}  // namespace game
