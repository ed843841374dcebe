#include "game/ui/outcome_buttons.h"

#include "engine/content/registry.h"
#include "game/core/game_events.h"
#include "game/finish/win_interstitial.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameplayWinPanel);
ENGINE_REGISTER_COMPONENT(GameplayLosePanel);

void GameplayWinPanel::OnClick() {
    if (_clicked) return;
    _clicked = true;
    TryWinInterstitial(WinMoment::LeavingPanel, "int_win");
    GameEvents::OnRestartGame.Raise();
}

void GameplayLosePanel::OnClick() { GameEvents::OnRestartGame.Raise(); }

}  // namespace game
