#pragma once
// One-shot effects of obstacles: a particle template played once at a place and removed when
// spent, and the shared wall-hit effect of GameAssets.
#include "engine/core/math.h"

namespace engine {
class Entity;
class Template;
}  // namespace engine

namespace game {

// Returns the effect's entity, or null when the template cannot be placed.
engine::Entity* PlayEffect(const engine::Template& effect, engine::Vec3 at, engine::Quat rotation,
                           engine::Entity* parent = nullptr);
// Does nothing without GameAssets or its HitWall template.
engine::Entity* PlayHitWallFx(engine::Vec3 at, engine::Quat rotation, engine::Entity* parent = nullptr);

}  // namespace game
