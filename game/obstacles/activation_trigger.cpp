/*
 * Reacts to a collider entering the trigger only if a PlayerHandler is found from its entity
 * upward, then has the linked SendGameCommand send.
 */
#include "game/obstacles/activation_trigger.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/physics/collider.h"
#include "game/core/scenery/send_game_command.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ActivationTrigger);

void ActivationTrigger::Reflect(engine::Fields& f) { f("_sendGameCommand", _sendGameCommand); }

void ActivationTrigger::Awake() {
    // An authored sender wins; the lookup only fills an empty reference. If both are missing,
    // entering does nothing.
    if (!_sendGameCommand) _sendGameCommand = GetComponent<SendGameCommand>();
}

void ActivationTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetEntity().GetComponentInParent<PlayerHandler>()) return;
    if (SendGameCommand* sender = _sendGameCommand.Get()) sender->Send();
}

}  // namespace game
