#pragma once
// The game's static event hub: process-wide events through which the parts of a run tell each
// other what happened. Holds no game state; the reactions live with the listeners.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace game {

class PlayerHandler;

namespace detail {
std::vector<std::function<void()>>& HubEventClears();
}

// An event of the hub. Each enrols itself when it is created, so that ClearAll reaches every event
// of the hub, however many are added, without a list to keep up to date.
template <class... Args>
class HubEvent : public engine::Event<Args...> {
public:
    HubEvent() { detail::HubEventClears().push_back([this] { this->Clear(); }); }
};

struct GameEvents {
    static inline HubEvent<> OnGameLose;
    static inline HubEvent<int> OnGameWin;       // coins won
    static inline HubEvent<int> OnGameGateWin;   // coins won in the jiggle fight
    static inline HubEvent<> OnGameWinAnalytics;
    static inline HubEvent<> OnGameLoad;
    static inline HubEvent<> OnGamePalitra;
    static inline HubEvent<> OnGameStart;
    static inline HubEvent<> OnAllRestartGame;
    static inline HubEvent<> OnRestartGame;
    static inline HubEvent<> OnCloseMetaGame;
    static inline HubEvent<> OnFinishGame;
    static inline HubEvent<> OnFightJiggleGame;
    static inline HubEvent<> OnFightJiggleStart;
    static inline HubEvent<PlayerHandler&> OnBeamStart;
    static inline HubEvent<> OnBeamStop;
    static inline HubEvent<> OnNotification;
    static inline HubEvent<> OnInternetConnection;
    static inline HubEvent<const std::string&, engine::Vec3> OnPraisePlay;  // word, where
    static inline HubEvent<> OnFinishTapStart;
    static inline HubEvent<> OnFinishBonusTap;
    static inline HubEvent<int, int> OnFinishBonusAssTap;  // health to add; 1 to show praise
    static inline HubEvent<> OnFinishTapPause;
    static inline HubEvent<> OnFinishTapStop;
    static inline HubEvent<> OnOpenMeta;
    static inline HubEvent<> OnGameLeftBurger;
    static inline HubEvent<> OnGameRightBurger;
    static inline HubEvent<> OnGameLeftBrocoli;
    static inline HubEvent<> OnGameRightBrocoli;
    static inline HubEvent<> OnGameEatHide;
    static inline HubEvent<int> OpenSuitCase;  // suitcases opened so far

    // Drops every listener of every event; for tests that must not see a previous test's world.
    static void ClearAll();
};

}  // namespace game
