/*
 * Declares the resting state, which links to her body and touch input, shares the settings, and
 * keeps the start flag that decides whether LogicUpdate reacts to steering.
 */
#pragma once
// Standing: before the first tap and whenever the finger is lifted.
#include "game/player/player_settings.h"
#include "game/states/base_state.h"

namespace engine {
class Rigidbody;
}

namespace game {

class TouchInput;

class IdleState : public BaseState {
public:
    IdleState(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
              std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(IdleState)

    void Start(const IDataProvider* dataProvider) override;
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override {}

    bool IsGameStart() const { return _isGameStart; }

private:
    void OnGameStart() { _isGameStart = true; }

    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInpit;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    // Set while the state is running and subscribed; Stop leaves it set, so a later return reacts
    // to steering at once.
    bool _isGameStart = false;
};

}  // namespace game
