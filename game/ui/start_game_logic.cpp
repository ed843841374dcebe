#include "game/ui/start_game_logic.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StartGameLogic);
ENGINE_REGISTER_HANDLERS(StartGameLogic, {"OnTapToPlay", &StartGameLogic::OnTapToPlay});
ENGINE_REGISTER_COMPONENT(TapToPlayPress);

void StartGameLogic::Reflect(engine::Fields& f) { f("IsTapToPlaly", IsTapToPlaly); }

// On its first frame, until it is destroyed.
void StartGameLogic::Start() {
    Listen(GameEvents::OnFinishGame, &StartGameLogic::ClearTap);
    Listen(GameEvents::OnRestartGame, &StartGameLogic::ClearTap);
    Listen(GameEvents::OnGameLose, &StartGameLogic::ClearTap);
    Listen(GameEvents::OnGameStart, &StartGameLogic::ClearTap);
}

void StartGameLogic::OnEnable() { GameEvents::OnInternetConnection.Raise(); }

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
