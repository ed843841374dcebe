#pragma once
// A spawn point in a track segment: on its first frame it replaces itself with the pickup of its
// kind from the game assets. Kind None keeps the point (and spawns nothing).
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "game/core/enums.h"

namespace game {

class SpawnerSubject : public engine::Component {
public:
    void Reflect(engine::Fields& f) override { f("_eatType", _eatType); }

    EatType GetEatType() const { return _eatType; }
    void SetEatType(EatType type) { _eatType = type; }

protected:
    void Start() override;

private:
    EatType _eatType = EatType::None;
};

}  // namespace game
