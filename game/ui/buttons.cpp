/*
 * Small components that link buttons to actions. ButtonClickHandler hooks its button's click in
 * Awake, and each click then reaches the virtual ClickHandler: OpenPanelById opens a panel there,
 * ButtonMessage sends a named message. BaseButton only looks up a button, and CheckActiveButton
 * acts on enable, without any click.
 */
#include "game/ui/buttons.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BaseButton);
ENGINE_REGISTER_COMPONENT(OpenPanelById);
ENGINE_REGISTER_COMPONENT(CheckActiveButton);
ENGINE_REGISTER_COMPONENT(ButtonMessage);

void ButtonClickHandler::Reflect(engine::Fields& f) { f("_button", _button); }

void ButtonClickHandler::Awake() {
    if (!_button) _button.Reset(GetComponent<engine::Button>());
    if (_button) Listen(_button->onClick, &ButtonClickHandler::OnButtonClick);
    // Runs last, so an override already sees the resolved button through GetButton().
    AwakeAdditional();
}

void BaseButton::Reflect(engine::Fields& f) { f("_button", _button); }

void BaseButton::Start() {
    engine::Button* b = GetComponent<engine::Button>();
    if (!b) b = GetComponentInChildren<engine::Button>(true);
    _button.Reset(b);
}

void OpenPanelById::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_id", _id);
}

void OpenPanelById::ClickHandler() {
    if (UI* ui = UI::Instance()) ui->Open(_id, nullptr);
}

void CheckActiveButton::Reflect(engine::Fields& f) { f("_gameObject", _gameObject); }

void CheckActiveButton::OnEnable() {
    if (_gameObject && _gameObject->ActiveInHierarchy()) GetEntity().SetActive(false);
}

void ButtonMessage::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_target", _target)("_message", _message);
}

void ButtonMessage::ClickHandler() {
    // An unset target means this component's own entity. CheckContent makes the same choice, so
    // the load check tests the entity that a click will reach.
    engine::Entity* target = _target ? _target.Get() : &GetEntity();
    if (!engine::Handlers::Send(*target, _message))
        engine::Log::Warning("\"" + target->Name() + "\" does not answer \"" + _message + "\"");
}

void ButtonMessage::CheckContent(engine::ContentCheck& check) const {
    check.Handler("_message", _target ? *_target.Get() : GetEntity(), _message);
}

}  // namespace game
