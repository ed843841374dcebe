/*
 * Obstacles answer here with where a jump should land, and leave the flight itself to the caller.
 * The three ballistic ones compare the weight with _breakingMin, pick a landing and an apex
 * marker, and hand both to the caller's callback with a force and a view; IsJump() then holds the
 * outcome of the latest Jump call. The curve obstacle calls nobody back: it adjusts its first
 * landing point, switches its collider off and returns a filled ObstaclePosition. The content
 * checks report unset markers, because at run time those reach the callback as null transforms.
 */
#include "game/obstacles/jump_obstacles.h"

#include "engine/content/fields.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(JumpObstacle);
ENGINE_REGISTER_COMPONENT(LandJumpObstacle);
ENGINE_REGISTER_COMPONENT(HoleJumpObstacle);
ENGINE_REGISTER_COMPONENT(JumpCurveObstacle);

namespace {
// An unset reference becomes a null transform instead of being dereferenced.
engine::Transform* Tr(const engine::Ref<engine::Entity>& e) { return e ? &e->GetTransform() : nullptr; }

// A jump needs both its landing and its apex marker.
void CheckMarkers(engine::ContentCheck& check, const char* destination, const engine::Ref<engine::Entity>& d,
                  const char* apex, const engine::Ref<engine::Entity>& a) {
    if (!d) check.Error(destination, "a jump needs its landing marker");
    if (!a) check.Error(apex, "a jump needs its apex marker");
}
}  // namespace

void JumpObstacle::Reflect(engine::Fields& f) {
    f("_destinationJump", _destinationJump)("_hightJump", _hightJump)("_destinationJumpFall", _destinationJumpFall)(
        "_hightJumpFall", _hightJumpFall)("_forceJump", _forceJump)("_forceJumpFall", _forceJumpFall)(
        "_breakingMin", _breakingMin)("IsJump", _isJump);
}

void JumpObstacle::Jump(const JumpFunc& jumpFunc, int weight) {
    // Set before the callback is tested, so a call with an empty function still leaves IsJump()
    // true.
    _isJump = true;
    if (!jumpFunc) return;
    // The limit itself counts as light: with the default of 4, weight 4 gets the full jump and
    // weight 5 the fall markers with _forceJumpFall.
    if (weight <= _breakingMin) jumpFunc(Tr(_destinationJump), Tr(_hightJump), _forceJump, JumpView::Jump);
    else jumpFunc(Tr(_destinationJumpFall), Tr(_hightJumpFall), _forceJumpFall, JumpView::Jump);
}

void JumpObstacle::CheckContent(engine::ContentCheck& check) const {
    CheckMarkers(check, "_destinationJump", _destinationJump, "_hightJump", _hightJump);
    CheckMarkers(check, "_destinationJumpFall", _destinationJumpFall, "_hightJumpFall", _hightJumpFall);
}

void LandJumpObstacle::Reflect(engine::Fields& f) {
    f("_destinationJump", _destinationJump)("_hightJump", _hightJump)("_forceJump", _forceJump)(
        "_breakingMin", _breakingMin)("IsJump", _isJump);
}

void LandJumpObstacle::Jump(const JumpFunc& jumpFunc, int weight) {
    // A refusal must clear _isJump, since an earlier, lighter call may have left it true. The
    // callback is not called, so IsJump() is how a caller learns of it: with the default limit,
    // weight 5 ends here.
    if (weight > _breakingMin) {
        _isJump = false;
        return;
    }
    _isJump = true;
    if (jumpFunc) jumpFunc(Tr(_destinationJump), Tr(_hightJump), _forceJump, JumpView::Usual);
}

void LandJumpObstacle::CheckContent(engine::ContentCheck& check) const {
    CheckMarkers(check, "_destinationJump", _destinationJump, "_hightJump", _hightJump);
}

void HoleJumpObstacle::Reflect(engine::Fields& f) {
    f("_colliderVar2", _colliderVar2)("_deadZone", _deadZone)("_destinationJump", _destinationJump)(
        "_destinationJumpStack", _destinationJumpStack)("_hightJump", _hightJump)("_hightJumpStack", _hightJumpStack)(
        "_forceJump", _forceJump)("_breakingMin", _breakingMin)("IsJump", _isJump);
}

void HoleJumpObstacle::Jump(const JumpFunc& jumpFunc, int weight) {
    // Both objects go off before the weight is looked at, so the pit opens for a heavy heroine
    // too, and even when the callback is empty. Nothing in this class switches them on again.
    if (_colliderVar2) _colliderVar2->SetActive(false);
    if (_deadZone) _deadZone->SetActive(false);
    _isJump = true;
    if (!jumpFunc) return;
    // Light and heavy share _forceJump; only the markers and the view differ.
    if (weight <= _breakingMin) jumpFunc(Tr(_destinationJump), Tr(_hightJump), _forceJump, JumpView::Hole);
    else jumpFunc(Tr(_destinationJumpStack), Tr(_hightJumpStack), _forceJump, JumpView::HoleStack);
}

void HoleJumpObstacle::CheckContent(engine::ContentCheck& check) const {
    CheckMarkers(check, "_destinationJump", _destinationJump, "_hightJump", _hightJump);
    CheckMarkers(check, "_destinationJumpStack", _destinationJumpStack, "_hightJumpStack", _hightJumpStack);
}

void JumpCurveObstacle::Reflect(engine::Fields& f) {
    f("_damageJump", _damageJump)("_duration", _duration)("_isCurve", _isCurve)(
        "_animatorCurveDuration", _animatorCurveDuration)("_animatorCurveDirectionZ", _animatorCurveDirectionZ)(
        "_endPoint", _endPoint)("_colider", _colider)("_typeObstaclePositiv", _typeObstaclePositiv)(
        "_isRotateJump", _isRotateJump)("_breakHealth", _breakHealth)("_isVibro", _isVibro)(
        "_deactiveObjects", _deactiveObjects);
}

void JumpCurveObstacle::CheckContent(engine::ContentCheck& check) const {
    if (_endPoint.empty()) check.Error("_endPoint", "a curve jump needs at least one landing point");
    // Each missing point is reported under its own index, so an unset second entry shows up as
    // "_endPoint/1".
    for (std::size_t i = 0; i < _endPoint.size(); ++i)
        if (!_endPoint[i]) check.Error("_endPoint/" + std::to_string(i), "a landing point is missing");
    if (!_colider) check.Error("_colider", "the jump needs the collider it is taken through (taken once, it goes off)");
}

// Asking for the way also changes the scene: objects go off, the first landing point may move and
// the collider is disabled. Call it once the jump is really being taken, not to preview it.
ObstaclePosition JumpCurveObstacle::GetPostionWay(PlayerHandler& player) {
    for (auto& e : _deactiveObjects)
        if (e) e->SetActive(false);
    engine::Entity* first = _endPoint.empty() ? nullptr : _endPoint.front().Get();
    // The curve result overwrites _duration, so the value set in content counts only when _isCurve
    // is off.
    if (_isCurve) {
        const float health = player.GetWeight();
        _duration = _animatorCurveDuration.Evaluate(health);
        if (first) {
            engine::Transform& t = first->GetTransform();
            // Only the local z is replaced. A point placed at local (1, 0, 5) with a curve value
            // of 12 ends at (1, 0, 12), measured from its parent.
            engine::Vec3 p = t.LocalPosition();
            p.z = _animatorCurveDirectionZ.Evaluate(health);
            t.SetLocalPosition(p);
        } else {
            // The jump still goes on with the duration from the curve, but its end falls back to
            // the obstacle's own position below.
            engine::Log::Warning("ERROR JUMP FINISH");
        }
    }
    if (auto* c = _colider.Get()) c->SetEnabled(false);

    ObstaclePosition way;
    way.StartPosition = GetTransform().Position();
    // Read after the landing point was moved above; taken earlier, it would give the old distance.
    way.EndPosition = first ? first->GetTransform().Position() : GetTransform().Position();
    // The whole list goes along, including the first point that EndPosition already describes.
    way.MultiplyEnd = _endPoint;
    way.Duration = _duration;
    way.TypeObstacle = _typeObstaclePositiv;
    way.ColliderObstacle = _colider;
    way.Damage = _damageJump;
    way.MoreThenPlayerHealth = _breakHealth;
    way.isRotate = _isRotateJump;
    way.isVibro = _isVibro;
    return way;
}

}  // namespace game
