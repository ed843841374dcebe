#pragma once
// Pieces that an obstacle breaks into. A Debris is one piece: a physics body that flies off, shrinks
// away at the end of its lifetime and is removed. BreakPieces scatters such pieces over the box of
// an obstacle that gives way, thrown away from the heroine.
#include <memory>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class Debris : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_lifetime", "_shrink"

    float Lifetime() const { return _lifetime; }

protected:
    void Start() override;
    void Update() override;

private:
    float _lifetime = 2;   // seconds from the break to its removal
    float _shrink = 0.5f;  // the last seconds of its life, in which it shrinks to nothing
    float _born = 0;
    engine::Vec3 _scale{1, 1, 1};
};

class BreakPieces : public engine::Component {
public:
    // "_piece", "_size", "_count", "_speed", "_spin"
    void Reflect(engine::Fields& f) override;

    // Scatters the pieces over the box (`_size` around this entity, `_count` pieces along each
    // axis), each flying away from `from` at about `_speed`. They are laid beside this entity, so
    // they outlive it being switched off, and go with its segment.
    void Break(engine::Vec3 from);
    // One piece at `at` (world), flying away from `from`.
    void Throw(engine::Vec3 at, engine::Vec3 from);

private:
    std::shared_ptr<const engine::Template> _piece;
    engine::Vec3 _size{1, 1, 1};
    engine::Vec3 _count{3, 3, 1};
    float _speed = 6;
    float _spin = 8;  // radians per second, at most, about each axis
};

}  // namespace game
