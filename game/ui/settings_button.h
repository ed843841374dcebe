#pragma once
// The settings of the start screen. The button's click runs the connection check and fires its
// animator's "Change"; the animator alternates between its closed and open states, and their
// animation events ("OpenSettings", "CloseSettings") show and hide the small settings window
// through the SettingsPanel beside it.
#include "engine/anim/animator.h"
#include "game/ui/buttons.h"

namespace game {

class SettingsButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_animator"
    void OnClick();

protected:
    void ClickHandler() override { OnClick(); }

private:
    engine::Ref<engine::Animator> _animator;
};

// Shows and hides the settings window; a pop animator on the window ("Open") plays as it appears.
class SettingsPanel : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_window"
    void OpenSettings();
    void CloseSettings();
    bool IsOpen() const { return _window && _window->ActiveSelf(); }

private:
    engine::Ref<engine::Entity> _window;
};

}  // namespace game
