/*
 * Holds three obstacles that answer the player differently. BeamObstacle returns a description of
 * the passage to follow, BeamsRotate may switch off a collider according to her weight, and
 * SlideObstacle only carries its death flag.
 */
#include "game/obstacles/beam_obstacles.h"

#include "engine/content/fields.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/physics/collider.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BeamObstacle);
ENGINE_REGISTER_COMPONENT(BeamsRotate);
ENGINE_REGISTER_COMPONENT(SlideObstacle);

void BeamObstacle::Reflect(engine::Fields& f) {
    f("_startPoint", _startPoint)("_endPoint", _endPoint)("_colider", _colider)("_coliderTrigger", _coliderTrigger);
}

ObstaclePosition BeamObstacle::GetPostionWay(PlayerHandler&) {
    // Switched off before the answer is built; nothing in this class switches it on again.
    if (auto* trigger = _coliderTrigger.Get()) trigger->SetEnabled(false);
    ObstaclePosition way;
    // A missing point falls back to this entity's own position, so with both missing the passage
    // has no length.
    way.StartPosition = _startPoint ? _startPoint->GetTransform().Position() : GetTransform().Position();
    way.EndPosition = _endPoint ? _endPoint->GetTransform().Position() : GetTransform().Position();
    way.TypeObstacle = TypeObstaclePositiv::Beam;
    way.ColliderObstacle = _colider;
    way.MoreThenPlayerHealth = MAX_HEALTH;
    return way;
}

void BeamObstacle::CheckContent(engine::ContentCheck& check) const {
    if (!_startPoint) check.Error("_startPoint", "a beam needs the point where the walk along it begins");
    if (!_endPoint) check.Error("_endPoint", "a beam needs the point where it ends");
    if (!_colider) check.Error("_colider", "a beam needs its collider (it lets her fall when she tips off)");
}

void BeamsRotate::Reflect(engine::Fields& f) {
    f("_breakMin", _breakMin)("_colliderObstacle", _colliderObstacle)("IsDeath", _isDeath);
}

void BeamsRotate::Impact(int weight, PlayerHandler&) {
    _isDeath = false;
    // The limit itself still blocks: with _breakMin at 30, a weight of 29 disables the bars and 30
    // leaves them solid.
    if (static_cast<float>(weight) < _breakMin)
        if (auto* bars = _colliderObstacle.Get()) bars->SetEnabled(false);
}

}  // namespace game
