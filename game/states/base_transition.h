#pragma once
// A transition forces a switch from whatever state is current when one of the heroine's events
// arrives. `_from` is the state named at creation, not necessarily the current one.
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace game {

class BaseState;
class IPlayerStateSwitcher;
class PlayerHandler;

class BaseTransition {
public:
    BaseTransition(BaseState& from, BaseState& to, IPlayerStateSwitcher& playerState, PlayerHandler& player);
    virtual ~BaseTransition() = default;
    BaseTransition(const BaseTransition&) = delete;
    BaseTransition& operator=(const BaseTransition&) = delete;

    virtual void Dispose() {
        DisposeObject();
        _subscriptions.Clear();
    }
    virtual void Init() = 0;  // subscribes to the player event (into _subscriptions)
    virtual void DisposeObject() {}

protected:
    BaseState& _from;
    BaseState& _to;
    IPlayerStateSwitcher& _playerState;
    engine::Ref<PlayerHandler> _player;  // she may go before the machine does
    engine::Subscriptions _subscriptions;  // end with the transition, or at Dispose
};

}  // namespace game
