/*
 * Holds her still until the game has started and the finger steers, then hands over to running.
 * Start sets the forward rotation, subscribes to the start event and, with no ground beneath her,
 * goes straight to falling. LogicUpdate waits for the start flag, then on each step either stops
 * her or switches to PhysicsMovement, and last of all limits her sideways speed to the road.
 */
#include "game/states/idle_state.h"

#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/player/player_handler.h"
#include "game/player/touch_input.h"
#include "game/states/fall_states.h"
#include "game/states/physics_movement.h"

namespace game {

ENGINE_REGISTER_KIND_WITH(BaseState, IdleState, [](const StateSetup& s) {
    return std::make_unique<IdleState>(s.player, s.switcher, s.touchInput, s.settings);
});

IdleState::IdleState(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                     std::shared_ptr<const PlayerSettings> playerSettings)
    : BaseState(player, switcher),
      _rigidbody(player ? player->GetRigitbody() : nullptr),
      _touchInpit(touchInput),
      _playerSettings(std::move(playerSettings)) {}

void IdleState::Start(const IDataProvider*) {
    const bool grounded = IsControllerGrounded();
    PlayerHandler* player = Player();
    SetRotate(std::make_unique<RotateForwardIdle>(player ? player->RootPlayer() : nullptr, 1.1f));
    // Subscribed before the possible switch to falling, so that Stop has it to clear.
    _running.Add(GameEvents::OnGameStart, this, &IdleState::OnGameStart);
    if (!grounded) {
        PlayAnimation(AnimationState::Fall);
        _stateSwitcher->SwitchState<FallMovementState>();
    }
}

void IdleState::Stop() { _running.Clear(); }

void IdleState::LogicUpdate() {
    if (!_isGameStart) return;
    engine::Rigidbody* body = _rigidbody.Get();
    TouchInput* touch = _touchInpit.Get();
    const engine::Vec3 direction = touch ? touch->GetDirection() : engine::Vec3{0, 0, 0};
    if (direction == engine::Vec3{0, 0, 0} || !engine::Input::GetMouseButton(0)) {
        ToRotateMovingForward({0, 0, 0}, engine::Math::Forward);
        // The vertical speed is kept, so gravity goes on acting while she stands.
        if (body) body->SetVelocity({0, body->Velocity().y, 0});
    } else {
        PlayAnimation(AnimationState::Run);
        _stateSwitcher->SwitchState<PhysicsMovement>();
    }
    ClampBodyX(body, -_playerSettings->ClampX(), _playerSettings->ClampX());
}

}  // namespace game
