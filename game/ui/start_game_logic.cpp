#include "game/ui/start_game_logic.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StartGameLogic);
ENGINE_REGISTER_HANDLERS(StartGameLogic, {"OnTapToPlay", &StartGameLogic::OnTapToPlay});
ENGINE_REGISTER_COMPONENT(TapToPlayPress);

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

void TapToPlayPress::Reflect(engine::Fields& f) { f("_startGameLogic", _startGameLogic); }

void TapToPlayPress::OnPointerDown(engine::PointerEventData&) {
    StartGameLogic* logic = _startGameLogic ? _startGameLogic.Get() : GetComponentInParent<StartGameLogic>();
    if (logic) logic->OnTapToPlay();
}

}  // namespace game
