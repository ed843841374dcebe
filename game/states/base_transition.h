#pragma once
// A transition forces a switch from whatever state is current when one of the heroine's events
// arrives. `_from` is the state named at creation, not necessarily the current one.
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

    virtual void Dispose() { DisposeObject(); }
    virtual void Init() = 0;           // subscribes to the player event
    virtual void DisposeObject() = 0;  // unsubscribes

protected:
    BaseState& _from;
    BaseState& _to;
    IPlayerStateSwitcher& _playerState;
    engine::Ref<PlayerHandler> _player;  // she may go before the machine does
};

}  // namespace game
