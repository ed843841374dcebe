#pragma once
// The game's static event hub: process-wide events through which the parts of a run tell each
// other what happened. Holds no game state; the reactions live with the listeners.
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/entity.h"
#include "engine/core/math.h"

namespace game {

class PlayerHandler;

namespace detail {
std::vector<std::function<void()>>& HubEventClears();

// An argument as the record shows it: numbers, texts and booleans as they are, vectors as arrays,
// components by the name of their entity.
using HubValue = std::variant<long long, double, bool, std::string, engine::Vec3>;
template <class T>
HubValue HubArg(const T& value) {
    if constexpr (std::is_base_of_v<engine::Component, T>) return value.GetEntity().Name();
    else if constexpr (std::is_same_v<T, bool>) return value;
    else if constexpr (std::is_integral_v<T>) return static_cast<long long>(value);
    else if constexpr (std::is_floating_point_v<T>) return static_cast<double>(value);
    else return HubValue(value);
}
// Notes one raise in the run's record of hub events (the "hub" section of the state snapshot).
void RecordHubEvent(const char* name, std::vector<HubValue> args);
}  // namespace detail

// An event of the hub. Each enrols itself when it is created, so that ClearAll reaches every event
// of the hub, however many are added, without a list to keep up to date; every raise is recorded
// under the event's name.
template <class... Args>
class HubEvent : public engine::Event<Args...> {
public:
    explicit HubEvent(const char* name) : name_(name) { detail::HubEventClears().push_back([this] { this->Clear(); }); }
    void Raise(Args... args) {
        detail::RecordHubEvent(name_, {detail::HubArg(args)...});
        engine::Event<Args...>::Raise(args...);
    }
    const char* Name() const { return name_; }

private:
    const char* name_;
};

struct GameEvents {
    static inline HubEvent<> OnGameLose{"OnGameLose"};
    static inline HubEvent<int> OnGameWin{"OnGameWin"};       // coins won
    static inline HubEvent<int> OnGameGateWin{"OnGameGateWin"};   // coins won in the jiggle fight
    static inline HubEvent<> OnGameWinAnalytics{"OnGameWinAnalytics"};
    static inline HubEvent<> OnGameLoad{"OnGameLoad"};
    static inline HubEvent<> OnGamePalitra{"OnGamePalitra"};
    static inline HubEvent<> OnGameStart{"OnGameStart"};
    static inline HubEvent<> OnAllRestartGame{"OnAllRestartGame"};
    static inline HubEvent<> OnRestartGame{"OnRestartGame"};
    static inline HubEvent<> OnCloseMetaGame{"OnCloseMetaGame"};
    static inline HubEvent<> OnFinishGame{"OnFinishGame"};
    static inline HubEvent<> OnFightJiggleGame{"OnFightJiggleGame"};
    static inline HubEvent<> OnFightJiggleStart{"OnFightJiggleStart"};
    static inline HubEvent<PlayerHandler&> OnBeamStart{"OnBeamStart"};
    static inline HubEvent<> OnBeamStop{"OnBeamStop"};
    static inline HubEvent<> OnNotification{"OnNotification"};
    static inline HubEvent<> OnInternetConnection{"OnInternetConnection"};
    static inline HubEvent<const std::string&, engine::Vec3> OnPraisePlay{"OnPraisePlay"};  // word, where
    static inline HubEvent<> OnFinishTapStart{"OnFinishTapStart"};
    static inline HubEvent<> OnFinishBonusTap{"OnFinishBonusTap"};
    static inline HubEvent<int, int> OnFinishBonusAssTap{"OnFinishBonusAssTap"};  // health to add; 1 to show praise
    static inline HubEvent<> OnFinishTapPause{"OnFinishTapPause"};
    static inline HubEvent<> OnFinishTapStop{"OnFinishTapStop"};
    static inline HubEvent<> OnOpenMeta{"OnOpenMeta"};
    static inline HubEvent<> OnGameLeftBurger{"OnGameLeftBurger"};
    static inline HubEvent<> OnGameRightBurger{"OnGameRightBurger"};
    static inline HubEvent<> OnGameLeftBrocoli{"OnGameLeftBrocoli"};
    static inline HubEvent<> OnGameRightBrocoli{"OnGameRightBrocoli"};
    static inline HubEvent<> OnGameEatHide{"OnGameEatHide"};
    static inline HubEvent<int> OpenSuitCase{"OpenSuitCase"};  // suitcases opened so far
    // A glass pane or floor shatters, a wall (or a block) breaks apart; each break is raised once,
    // with the obstacle that broke.
    static inline HubEvent<engine::Component&> OnGlassBreak{"OnGlassBreak"};
    static inline HubEvent<engine::Component&> OnWallBreak{"OnWallBreak"};

    // Drops every listener of every event and the record of raises; for tests that must not see a
    // previous test's world.
    static void ClearAll();
    // Drops the record of raises only (what happened before the run proper, e.g. tracks laid ahead).
    static void ForgetRecord();
};

}  // namespace game
