/*
 * Holds the engine's game pause for as long as this menu counts as paused. Pause and Resume check
 * _paused first, so the overlay and the engine's pause change together and a repeated call does
 * nothing. OnDisable goes through Resume, so it releases the pause only if this menu took it.
 */
#include "game/ui/pause_menu.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/pause.h"
#include "engine/input/input.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PauseMenu);
ENGINE_REGISTER_HANDLERS(PauseMenu, {"Pause", &PauseMenu::Pause}, {"Resume", &PauseMenu::Resume},
                         {"Toggle", &PauseMenu::Toggle});

void PauseMenu::Reflect(engine::Fields& f) { f("_overlay", _overlay); }

void PauseMenu::Awake() {
    ClaimInstance(this);
    // The overlay may be authored visible; hiding it here matches _paused, which starts false.
    if (_overlay) _overlay->SetActive(false);
}

// Runs every frame whatever the time scale, so Esc is heard while paused.
void PauseMenu::Update() {
    if (engine::Input::GetKeyDown("Escape")) Toggle();
}

void PauseMenu::OnDisable() { Resume(); }

void PauseMenu::Pause() {
    if (_paused) return;
    _paused = true;
    if (_overlay) _overlay->SetActive(true);
    engine::Pause::Set(engine::PauseReason::Game, true);
}

void PauseMenu::Resume() {
    if (!_paused) return;
    _paused = false;
    if (_overlay) _overlay->SetActive(false);
    engine::Pause::Set(engine::PauseReason::Game, false);
}

void PauseMenu::Toggle() {
    if (_paused) Resume();
    else Pause();
}

bool PauseMenu::IsShown() const { return _paused; }

}  // namespace game
