#include "game/core/game_events.h"

namespace game {

namespace detail {
std::vector<std::function<void()>>& HubEventClears() {
    static std::vector<std::function<void()>> clears;
    return clears;
}
}  // namespace detail

void GameEvents::ClearAll() {
    for (auto& clear : detail::HubEventClears()) clear();
}

}  // namespace game
