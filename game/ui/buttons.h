#pragma once
// Button bases shared by the screens.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "game/core/enums.h"

namespace game {

// Registers ClickHandler on its button at creation (its own entity's button when none is set).
class ButtonClickHandler : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_button"

protected:
    void Awake() override;
    virtual void ClickHandler() = 0;
    virtual void AwakeAdditional() {}
    engine::Button* GetButton() const { return _button.Get(); }

private:
    void OnButtonClick() { ClickHandler(); }
    engine::Ref<engine::Button> _button;
};

// Takes the button of its own entity or, failing that, the first one below it (inactive included).
class BaseButton : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_button"

protected:
    void Start() override;
    engine::Ref<engine::Button> _button;
};

// Opens a panel with no data.
class OpenPanelById : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_id"

protected:
    void ClickHandler() override;

private:
    PanelId _id = PanelId::StartPanel;
};

// Whenever it is enabled while `_gameObject` is active, it switches its own entity off.
class CheckActiveButton : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_gameObject"

protected:
    void OnEnable() override;

private:
    engine::Ref<engine::Entity> _gameObject;
};

// A click wired to a named operation of another component, as a designer binds a control to the
// logic of its screen ("OnTapToPlay" of the start panel). The target's components answer through
// the handlers their types register (engine/content/handlers.h); a name none of them answers fails
// the panel's load.
class ButtonMessage : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_target", "_message"

protected:
    void ClickHandler() override;
    void CheckContent(engine::ContentCheck& check) const override;

private:
    engine::Ref<engine::Entity> _target;
    std::string _message;
};

}  // namespace game
