/*
 * Contact with these obstacles ends in one of two ways, decided by weight in the shared Impact:
 * the obstacle is switched off and its pieces thrown, or the heroine is pushed and a timer starts.
 * Subclasses supply only the push direction and an optional reaction. While _isPunch is set
 * further impacts are ignored, and Update clears it once _punchDuration has passed.
 */
#include "game/obstacles/knock_back_obstacles.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "game/core/vibration_config.h"
#include "game/obstacles/debris.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SpinnerObstacle);
ENGINE_REGISTER_COMPONENT(ChesseHoleObstacle);

void KnockBackObstacle::ReflectKnockBack(engine::Fields& f) {
    f("_breakingMin", _breakingMin)("_punchDuration", _punchDuration)("_isPunch", _isPunch)("_timdePunch", _timdePunch)(
        "IsDeath", _isDeath)("_breakPieces", _breakPieces);
}

void KnockBackObstacle::Update() {
    if (_isPunch && engine::Time::TimeSinceStart() - _timdePunch > _punchDuration) _isPunch = false;
}

void KnockBackObstacle::Impact(int weight, PlayerHandler& player) {
    if (_isPunch) return;
    _isDeath = false;
    // Weight equal to the limit smashes: a spinner at its default breaks at 21 and punches at 20.
    if (weight >= _breakingMin) {
        if (BreakPieces* pieces = _breakPieces.Get()) {
            pieces->GetTransform().SetPositionAndRotation(GetTransform().Position(), GetTransform().Rotation());
            pieces->Break(player.GetTransform().Position());
        }
        GetEntity().SetActive(false);
        return;
    }
    OnPunch();
    _isPunch = true;
    _timdePunch = engine::Time::TimeSinceStart();
    player.PunchPlayer(PunchDirection(player));
}

void SpinnerObstacle::Reflect(engine::Fields& f) {
    ReflectKnockBack(f);
    f("_vibroSPinnerPunch", _vibroSPinnerPunch);
}

engine::Vec3 SpinnerObstacle::PunchDirection(const PlayerHandler& player) const {
    const engine::Vec3 toHer = engine::Math::Normalized(player.GetTransform().Position() - GetTransform().Position());
    // With the spinner at z 10, a heroine at z 8 gives a negative z and is pushed Forward; at z 10
    // or 12 the push is reversed.
    return toHer.z >= 0 ? -engine::Math::Forward : engine::Math::Forward;
}

void SpinnerObstacle::OnPunch() {
    if (_vibroSPinnerPunch) _vibroSPinnerPunch->Vibrate();
}

void ChesseHoleObstacle::Reflect(engine::Fields& f) { ReflectKnockBack(f); }

}  // namespace game
