/*
 * Connects in-run game events to the widgets of the gameplay panel. Start hands the growth bar its
 * limits and the heroine; from then on the event handlers only switch entities on or off, apart
 * from the beam start, which also starts the arrow. Subscriptions are made on each enable, so a
 * disabled panel does not react.
 */
#include "game/ui/game_play_logic.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/growth/ass_grow_ui.h"
#include "game/growth/tap_grow_ui.h"
#include "game/obstacles/beam_logic.h"
#include "game/player/player_handler.h"
#include "game/player/player_settings.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GamePlayLogic);

void GamePlayLogic::Reflect(engine::Fields& f) {
    f("_beamLogic", _beamLogic)("_assGrowUI", _assGrowUI)("_tapGrowUI", _tapGrowUI)("_burgerPurple", _burgerPurple);
}

void GamePlayLogic::Start() {
    GameManager* manager = GameManager::Instance();
    auto* player = manager ? dynamic_cast<PlayerHandler*>(manager->PlayerHandler()) : nullptr;
    // This is the only place that sets up the bar, so the heroine must already be known to the
    // game manager when the panel starts.
    if (!player || !_assGrowUI) return;
    PlayerSystem* system = player->GetPlayerSystem();
    auto settings = system ? system->GetPlayerSettings() : nullptr;
    // Supplies the limits when she has no player system or settings. It is declared outside the
    // expression because `s` may refer to it until the end of the method.
    PlayerSettings defaults;
    const PlayerSettings& s = settings ? *settings : defaults;
    _assGrowUI->Setup(s.MinXp(), s.MaxXP(), player);
}

// While enabled (the subscriptions made here end when it is disabled).
void GamePlayLogic::OnEnable() {
    Listen(GameEvents::OnBeamStart, &GamePlayLogic::OnBeamStart);
    Listen(GameEvents::OnBeamStop, &GamePlayLogic::OnBeamStop);
    Listen(GameEvents::OnFinishTapStart, &GamePlayLogic::OnFinishTapStart);
    Listen(GameEvents::OnFinishTapStop, &GamePlayLogic::OnFinishTapStop);
    Listen(GameEvents::OnNotification, &GamePlayLogic::OnNotification);
    Listen(GameEvents::OnFinishGame, &GamePlayLogic::OnFinishGame);
}

// No event handler hides the notice: once raised it stays up until the panel is disabled, and it
// is not showing when the panel is enabled again.
void GamePlayLogic::OnDisable() {
    if (_burgerPurple) _burgerPurple->SetActive(false);
}

void GamePlayLogic::Show(engine::Component* c, bool on) {
    if (c) c->GetEntity().SetActive(on);
}

void GamePlayLogic::OnBeamStart(PlayerHandler& player) {
    if (!_beamLogic) return;
    _beamLogic->SetActive(true);
    // An entity without BeamLogic is still shown; only the arrow is skipped.
    if (auto* arrow = _beamLogic->GetComponent<BeamLogic>()) arrow->StartArrow(player);
}
void GamePlayLogic::OnBeamStop() {
    if (_beamLogic) _beamLogic->SetActive(false);
}
// The tap display takes the place of the growth bar, and OnFinishTapStop does not bring the bar
// back.
void GamePlayLogic::OnFinishTapStart() {
    Show(_assGrowUI.Get(), false);
    Show(_tapGrowUI.Get(), true);
}
void GamePlayLogic::OnFinishTapStop() { Show(_tapGrowUI.Get(), false); }
void GamePlayLogic::OnNotification() {
    if (_burgerPurple) _burgerPurple->SetActive(true);
}
void GamePlayLogic::OnFinishGame() { Show(_assGrowUI.Get(), false); }

}  // namespace game
