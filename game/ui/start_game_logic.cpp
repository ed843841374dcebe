#include "game/ui/start_game_logic.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StartGameLogic);
ENGINE_REGISTER_HANDLERS(StartGameLogic, {"OnTapToPlay", &StartGameLogic::OnTapToPlay});

void StartGameLogic::Reflect(engine::Fields& f) { f("IsTapToPlaly", IsTapToPlaly); }

void StartGameLogic::Start() {
    GameEvents::OnFinishGame.Subscribe(this, &StartGameLogic::ClearTap);
    GameEvents::OnRestartGame.Subscribe(this, &StartGameLogic::ClearTap);
    GameEvents::OnGameLose.Subscribe(this, &StartGameLogic::ClearTap);
    GameEvents::OnGameStart.Subscribe(this, &StartGameLogic::ClearTap);
    _subscribed = true;
}

void StartGameLogic::OnEnable() { GameEvents::OnInternetConnection.Raise(); }

void StartGameLogic::OnDestroy() {
    if (!_subscribed) return;
    GameEvents::OnFinishGame.Unsubscribe(this, &StartGameLogic::ClearTap);
    GameEvents::OnRestartGame.Unsubscribe(this, &StartGameLogic::ClearTap);
    GameEvents::OnGameLose.Unsubscribe(this, &StartGameLogic::ClearTap);
    GameEvents::OnGameStart.Unsubscribe(this, &StartGameLogic::ClearTap);
}

void StartGameLogic::OnTapToPlay() {
    if (IsTapToPlaly) return;
    GameEvents::OnGameStart.Raise();
    // After the raise: its own listener clears the flag while the run starts.
    IsTapToPlaly = true;
}


}  // namespace game
