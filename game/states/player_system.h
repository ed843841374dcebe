#pragma once
// The heroine's movement state machine: one instance of every state, exactly one current, six
// transitions that force switches from the heroine's events. Lives with the game scene.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/player/camera_controller.h"
#include "game/player/player_settings.h"
#include "game/player/touch_input.h"
#include "game/states/base_state.h"
#include "game/states/base_transition.h"

namespace game {

class PlayerSystem : public engine::Component, public IPlayerStateSwitcher {
public:
    void Reflect(engine::Fields& f) override;

    // Builds the states and transitions for this heroine and makes IdleState current (started, not
    // announced). A later call replaces the previous set.
    void Setup(PlayerHandler* player);

    void SwitchStateTo(BaseState& next, const IDataProvider* data) override;
    void SwitchState(BaseState& state) override;
    using IPlayerStateSwitcher::SwitchState;
    BaseState* GetCurrentState() const override { return currentState; }
    const std::vector<std::unique_ptr<BaseState>>& AllStates() const override { return allStates; }

    void LogicUpdate();
    void LogicLateUpdate();
    void FinishLogic();

    const std::shared_ptr<const PlayerSettings>& GetPlayerSettings() const { return playerSettings; }
    void SetPlayerSettings(std::shared_ptr<const PlayerSettings> settings) { playerSettings = std::move(settings); }
    TouchInput* GetTouchInput() const { return touchInput.Get(); }
    void SetTouchInput(TouchInput* input) { touchInput = input; }
    CameraController* GetCameraController() const { return cameraController.Get(); }
    void SetCameraController(CameraController* camera) { cameraController = camera; }
    PlayerHandler* Player() const { return _player.Get(); }

    engine::Event<BaseState&> OnStateChanged;

    // The latest switches, oldest first (the state snapshot shows them).
    struct Switch {
        PlayerStates state;
        long long frame;
        float time;
    };
    const std::deque<Switch>& History() const { return _history; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void DisposeAll();
    void Remember(const BaseState& state);
    // A transition between two states found by type.
    template <class Transition, class From, class To>
    void AddTransition(PlayerHandler& player) {
        From* from = FindState<From>();
        To* to = FindState<To>();
        if (from && to) transitions.push_back(std::make_unique<Transition>(*from, *to, *this, player));
    }

    engine::Ref<TouchInput> touchInput;
    std::shared_ptr<const PlayerSettings> playerSettings;
    engine::Ref<CameraController> cameraController;

    BaseState* currentState = nullptr;
    std::vector<std::unique_ptr<BaseState>> allStates;
    std::vector<std::unique_ptr<BaseTransition>> transitions;
    engine::Ref<PlayerHandler> _player;
    std::deque<Switch> _history;
};

}  // namespace game
