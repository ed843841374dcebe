#pragma once
// The game's static event hub: process-wide events through which the parts of a run tell each
// other what happened. Holds no game state; the reactions live with the listeners.
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace game {

class PlayerHandler;

struct GameEvents {
    static inline engine::Event<> OnGameLose;
    static inline engine::Event<int> OnGameWin;       // coins won
    static inline engine::Event<int> OnGameGateWin;   // coins won in the jiggle fight
    static inline engine::Event<> OnGameWinAnalytics;
    static inline engine::Event<> OnGameLoad;
    static inline engine::Event<> OnGamePalitra;
    static inline engine::Event<> OnGameStart;
    static inline engine::Event<> OnAllRestartGame;
    static inline engine::Event<> OnRestartGame;
    static inline engine::Event<> OnCloseMetaGame;
    static inline engine::Event<> OnFinishGame;
    static inline engine::Event<> OnFightJiggleGame;
    static inline engine::Event<> OnFightJiggleStart;
    static inline engine::Event<PlayerHandler&> OnBeamStart;
    static inline engine::Event<> OnBeamStop;
    static inline engine::Event<> OnNotification;
    static inline engine::Event<> OnInternetConnection;
    static inline engine::Event<const std::string&, engine::Vec3> OnPraisePlay;  // word, where
    static inline engine::Event<> OnFinishTapStart;
    static inline engine::Event<> OnFinishBonusTap;
    static inline engine::Event<int, int> OnFinishBonusAssTap;  // health to add; 1 to show praise
    static inline engine::Event<> OnFinishTapPause;
    static inline engine::Event<> OnFinishTapStop;
    static inline engine::Event<> OnOpenMeta;
    static inline engine::Event<> OnGameLeftBurger;
    static inline engine::Event<> OnGameRightBurger;
    static inline engine::Event<> OnGameLeftBrocoli;
    static inline engine::Event<> OnGameRightBrocoli;
    static inline engine::Event<> OnGameEatHide;
    static inline engine::Event<int> OpenSuitCase;  // suitcases opened so far

    // Drops every listener of every event; for tests that must not see a previous test's world.
    static void ClearAll();
};

}  // namespace game
