/*
 * Shows and hides the settings window through handlers bound by name, and turns a click on the
 * settings button into an event and an animator trigger. The two classes hold no reference to each
 * other: the button only sets the trigger.
 */
#include "game/ui/settings_button.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SettingsButton);
ENGINE_REGISTER_COMPONENT(SettingsPanel);
ENGINE_REGISTER_HANDLERS(SettingsPanel, {"OpenSettings", &SettingsPanel::OpenSettings},
                         {"CloseSettings", &SettingsPanel::CloseSettings});

void SettingsButton::Reflect(engine::Fields& f) {
    // Keeps the base class's own fields bound alongside the animator.
    ButtonClickHandler::Reflect(f);
    f("_animator", _animator);
}

void SettingsButton::OnClick() {
    GameEvents::OnInternetConnection.Raise();
    if (engine::Animator* animator = _animator.Get()) animator->SetTrigger("Change");
}

void SettingsPanel::Reflect(engine::Fields& f) { f("_window", _window); }

void SettingsPanel::OpenSettings() {
    engine::Entity* window = _window.Get();
    // An already open window returns here, so its pop animation does not replay.
    if (!window || window->ActiveSelf()) return;
    window->SetActive(true);
    if (auto* pop = window->GetComponent<engine::Animator>()) pop->SetTrigger("Open");
}

void SettingsPanel::CloseSettings() {
    if (engine::Entity* window = _window.Get()) window->SetActive(false);
}

}  // namespace game
