/*
 * Two triggers that ignore colliders PlayerHandler::Of does not resolve to a player: one passes
 * its speed share to AlternativeFinish, the other activates a list of effect objects.
 */
#include "game/finish/finish_triggers.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/physics/collider.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FinishStartLogic);
ENGINE_REGISTER_COMPONENT(FinishFXActivated);

void FinishStartLogic::Reflect(engine::Fields& f) { f("_percentSlow", _percentSlow); }

void FinishStartLogic::OnTriggerEnter(engine::Collider& other) {
    if (PlayerHandler* player = PlayerHandler::Of(other)) player->AlternativeFinish(_percentSlow);
}

void FinishFXActivated::Reflect(engine::Fields& f) { f("_fxObjects", _fxObjects); }

void FinishFXActivated::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerHandler::Of(other)) return;
    // Empty slots are skipped, and nothing here switches the effects off again.
    for (auto& fx : _fxObjects)
        if (fx) fx->SetActive(true);
}

}  // namespace game
