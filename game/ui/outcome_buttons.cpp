/*
 * Turns clicks on the outcome screens into the restart event, with the win side trying an
 * interstitial first.
 */
#include "game/ui/outcome_buttons.h"

#include "engine/content/registry.h"
#include "game/core/game_events.h"
#include "game/services/ad_placements.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameplayWinPanel);
ENGINE_REGISTER_COMPONENT(GameplayLosePanel);

void GameplayWinPanel::OnClick() {
    // Until the panel is enabled again, further clicks are dropped, so a double click raises one
    // restart.
    if (_clicked) return;
    _clicked = true;
    AdPlacements::TryWinInterstitial(WinInterstitialMoment::WinPanelClosed);
    GameEvents::OnRestartGame.Raise();
}

void GameplayLosePanel::OnClick() { GameEvents::OnRestartGame.Raise(); }

}  // namespace game
