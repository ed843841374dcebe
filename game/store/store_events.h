#pragma once
// The store's static events, hooks for the screen's effects (no game rule listens to them). They are
// hub events: each raise is in the run's record, and tests empty them with the hub.
#include "game/core/game_events.h"

namespace game {

struct StoreEvents {
    static inline HubEvent<> OnItemUnlocked{"OnItemUnlocked"};          // an item was unlocked in a cell
    static inline HubEvent<> OnChangePageIndex{"OnChangePageIndex"};    // the current page changed
    static inline HubEvent<> OnShowRewarded{"OnShowRewarded"};          // a store or coins button asks for a video
    static inline HubEvent<> OnRewardedComplete{"OnRewardedComplete"};  // a store video reward was granted
};

}  // namespace game
