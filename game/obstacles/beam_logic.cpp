/*
 * Tilts the arrow each frame to match the player's root, passing x and y through and remapping z.
 * Until StartArrow supplies a player, the frame update does nothing.
 */
#include "game/obstacles/beam_logic.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "game/core/utils.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BeamLogic);

void BeamLogic::Reflect(engine::Fields& f) {
    f("_rootArrow", _rootArrow)("_offsetArrow", _offsetArrow);
}

void BeamLogic::StartArrow(PlayerHandler& player) {
    _playerHandler = &player;
    // OnEnable skips its reset while no player is set, so it is run again here.
    OnEnable();
}

void BeamLogic::OnEnable() {
    if (PlayerHandler* player = _playerHandler.Get())
        if (engine::Transform* root = player->RootPlayer()) root->SetRotation(engine::Quat{1, 0, 0, 0});
}

float BeamLogic::ArrowAngle(float a) const {
    // With the default offset of -9, a lean of 25 shows as 29.5, and on the other side 335 shows
    // as 330.5.
    if (a >= 0 && a <= 50) return UtilsClass::Remap(a, 0, 50, 0, 50 - _offsetArrow.z);
    return UtilsClass::Remap(a, 310, 360, _offsetArrow.z + 310, 360);
}

void BeamLogic::Update() {
    PlayerHandler* player = _playerHandler.Get();
    engine::Transform* root = player ? player->RootPlayer() : nullptr;
    if (!root || !_rootArrow) return;
    const engine::Vec3 e = root->EulerAngles();
    _rootArrow->GetTransform().SetLocalEulerAngles({e.x, e.y, ArrowAngle(e.z)});
}

}  // namespace game
