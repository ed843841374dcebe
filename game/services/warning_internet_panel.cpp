/*
 * Retries the connection from a warning panel. A click runs the guards in InternetConnection,
 * which shows the background and starts Check; Check waits for GameManager's probe, hides the
 * background and destroys the panel only if the probe reported a connection.
 */
#include "game/services/warning_internet_panel.h"

#include <functional>

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "game/core/flow/game_manager.h"
#include "game/core/saves/saves.h"
#include "game/ui/panel.h"

namespace game {

ENGINE_REGISTER_COMPONENT(WarningInternetPanel);
ENGINE_REGISTER_HANDLERS(WarningInternetPanel, {"OnClick", &WarningInternetPanel::OnClick});

void WarningInternetPanel::Reflect(engine::Fields& f) { f("_backgroundInternet", _backgroundInternet); }

void WarningInternetPanel::InternetConnection() {
    if (Saves::LevelComplete().Value() <= 0 || Saves::IsInternetAvailable() || _check.IsRunning()) return;
    if (!GameManager::Instance() || !IsActiveAndEnabled()) return;
    if (_backgroundInternet) _backgroundInternet->SetActive(true);
    _check = StartRoutine(Check());
}

engine::Routine WarningInternetPanel::Check() {
    // Starts as false, so a probe that never reports counts as no connection. The callback may
    // hold a reference because this local lives in the coroutine's frame across the wait.
    bool connected = false;
    std::function<void(bool)> report = [&connected](bool ok) { connected = ok; };
    engine::Routine probe = GameManager::Instance()->CheckInternetConnection(std::move(report));
    co_await probe;
    if (_backgroundInternet) _backgroundInternet->SetActive(false);
    _check = {};
    if (!connected) co_return;
    // Play goes on underneath.
    Panel* panel = GetComponentInParent<Panel>();
    engine::World::Get().Destroy(panel ? &panel->GetEntity() : &GetEntity());
}

}  // namespace game
