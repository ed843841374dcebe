/*
 * BreakPieces fills a box with a grid of spawned pieces and throws each one outward, while Debris
 * ages a single piece, shrinks it and destroys it. Break works out the grid positions and hands
 * each to Throw, which can also be called alone for one piece. Debris takes its birth time and
 * full scale in Start, and Update relies on both.
 */
#include "game/obstacles/debris.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace game {

ENGINE_REGISTER_COMPONENT(Debris);
ENGINE_REGISTER_COMPONENT(BreakPieces);

void Debris::Reflect(engine::Fields& f) { f("_lifetime", _lifetime)("_shrink", _shrink); }

void Debris::Start() {
    _born = engine::Time::TimeSinceStart();
    _scale = GetTransform().LocalScale();
}

void Debris::Update() {
    const float age = engine::Time::TimeSinceStart() - _born;
    if (age >= _lifetime) {
        engine::World::Get().Destroy(&GetEntity());
        return;
    }
    // With the defaults, a piece aged 1.75 has 0.25 seconds left and is drawn at half its starting
    // scale. The _shrink test also keeps a zero out of the division.
    const float left = _lifetime - age;
    if (_shrink > 0 && left < _shrink) GetTransform().SetLocalScale(_scale * (left / _shrink));
}

void BreakPieces::Reflect(engine::Fields& f) {
    f("_piece", _piece)("_size", _size)("_count", _count)("_speed", _speed)("_spin", _spin);
}

void BreakPieces::Break(engine::Vec3 from) {
    const engine::Transform& self = GetTransform();
    // Fractions are cut off and each axis gets at least one piece, so a zero or negative count
    // cannot empty the grid or divide by zero.
    const int nx = std::max(1, static_cast<int>(_count.x)), ny = std::max(1, static_cast<int>(_count.y)),
              nz = std::max(1, static_cast<int>(_count.z));
    // Pieces sit at cell centres: a size of 3 with a count of 3 gives local offsets of -1, 0 and
    // 1.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nz; ++k)
                Throw(self.TransformPoint({_size.x * ((i + 0.5f) / nx - 0.5f), _size.y * ((j + 0.5f) / ny - 0.5f),
                                           _size.z * ((k + 0.5f) / nz - 0.5f)}),
                      from);
}

void BreakPieces::Throw(engine::Vec3 at, engine::Vec3 from) {
    if (!_piece) return;
    const engine::Transform& self = GetTransform();
    engine::Entity* parent = self.Parent() ? &self.Parent()->GetEntity() : nullptr;
    engine::Entity* piece = engine::Instantiate(*_piece, at, self.Rotation(), parent);
    if (!piece) return;
    // DeadlyObstacle destroys entities with this tag on contact, and DestructionManager skips
    // children that carry it.
    piece->SetTag("Barrier");
    auto* body = piece->GetComponent<engine::Rigidbody>();
    if (!body) return;
    // Away from her and a little up, scattered so the pieces do not fly as one block.
    engine::Vec3 away = at - from;
    // The downward part is dropped before the lift is added, so the vector has length even when
    // both points coincide and can be normalized.
    away.y = std::max(away.y, 0.0f) + 0.5f;
    const engine::Vec3 jitter{engine::Random::Range(-0.3f, 0.3f), engine::Random::Range(0.0f, 0.4f),
                              engine::Random::Range(-0.3f, 0.3f)};
    body->SetVelocity((engine::Math::Normalized(away) + jitter) * _speed);
    body->SetAngularVelocity(
        {engine::Random::Range(-_spin, _spin), engine::Random::Range(-_spin, _spin), engine::Random::Range(-_spin, _spin)});
}

}  // namespace game
