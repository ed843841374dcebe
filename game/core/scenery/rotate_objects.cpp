/*
 * Collects the command senders in its hierarchy at start and fires them, so their receivers act
 * without a trigger being touched.
 */
#include "game/core/scenery/rotate_objects.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "game/core/scenery/send_game_command.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RotateObjects);

void RotateObjects::Reflect(engine::Fields& f) { f("_sendGameCommands", _sendGameCommands); }

void RotateObjects::Start() {
    // Whatever the content listed is dropped; the search below decides who sends.
    _sendGameCommands.clear();
    for (SendGameCommand* s : GetEntity().GetComponentsInChildren<SendGameCommand>()) _sendGameCommands.emplace_back(s);
    for (auto& s : _sendGameCommands)
        if (SendGameCommand* sender = s.Get()) sender->Send();
}

}  // namespace game
