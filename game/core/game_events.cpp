#include "game/core/game_events.h"

namespace game {

void GameEvents::ClearAll() {
    OnGameLose.Clear();
    OnGameWin.Clear();
    OnGameGateWin.Clear();
    OnGameWinAnalytics.Clear();
    OnGameLoad.Clear();
    OnGamePalitra.Clear();
    OnGameStart.Clear();
    OnAllRestartGame.Clear();
    OnRestartGame.Clear();
    OnCloseMetaGame.Clear();
    OnFinishGame.Clear();
    OnFightJiggleGame.Clear();
    OnFightJiggleStart.Clear();
    OnBeamStart.Clear();
    OnBeamStop.Clear();
    OnNotification.Clear();
    OnInternetConnection.Clear();
    OnPraisePlay.Clear();
    OnFinishTapStart.Clear();
    OnFinishBonusTap.Clear();
    OnFinishBonusAssTap.Clear();
    OnFinishTapPause.Clear();
    OnFinishTapStop.Clear();
    OnOpenMeta.Clear();
    OnGameLeftBurger.Clear();
    OnGameRightBurger.Clear();
    OnGameLeftBrocoli.Clear();
    OnGameRightBrocoli.Clear();
    OnGameEatHide.Clear();
    OpenSuitCase.Clear();
}

}  // namespace game
