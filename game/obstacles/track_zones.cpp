/*
 * These are two track components. The gates swap both their renderers to one obstacle material on
 * impact, then glide by an offset once deactivated; the zone hands its speeds and info record to a
 * callback. Start must run before the gates are used, because it captures the material list and
 * rest position, and Impact stores the player that Deactivation compares against.
 */
#include "game/obstacles/track_zones.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GatesObstacle);
ENGINE_REGISTER_COMPONENT(SneakObstacle);

void GatesObstacle::Reflect(engine::Fields& f) {
    f("_gateGreen", _gateGreen)("_gateRed", _gateRed)("_matObstacle", _matObstacle)("_offset", _offset)(
        "_speedHide", _speedHide)("IsDeath", _isDeath);
}

void GatesObstacle::Start() {
    _materials = {_matObstacle};
    _currentPosition = GetTransform().Position();
}

void GatesObstacle::Recolour() {
    // Without a material the list holds a single null entry, so the renderers keep what they have.
    if (!_matObstacle) return;
    for (engine::Renderer* r : {_gateGreen.Get(), _gateRed.Get()})
        if (r) r->SetSharedMaterials(_materials);
}

void GatesObstacle::Impact(int, PlayerHandler& player) {
    _player = &player;
    Recolour();
}

void GatesObstacle::Deactivation() {
    PlayerHandler* player = _player.Get();
    // Gate at z 50, player at z 40: it stays; at z 60 it sinks. With no stored player it sinks
    // too.
    if (player && GetTransform().Position().z > player->GetTransform().Position().z) return;
    Recolour();
    _isDeactivation = true;
}

void GatesObstacle::Update() {
    if (!_isDeactivation) return;
    engine::Transform& t = GetTransform();
    // The target is built from the stored rest position, so the offset is not added again each
    // frame.
    t.SetPosition(engine::Math::Lerp(t.Position(), _currentPosition + _offset, engine::Time::DeltaTime() * _speedHide));
}

void SneakObstacle::Reflect(engine::Fields& f) {
    f("_infoSneak", _infoSneak)("_sneakSpeedForward", _sneakSpeedForward)("_sneakSpeedSide", _sneakSpeedSide);
}

void SneakObstacle::Sneak(const SneakFunc& skeakFunc) {
    if (skeakFunc) skeakFunc(_sneakSpeedForward, _sneakSpeedSide, _infoSneak);
}

}  // namespace game
