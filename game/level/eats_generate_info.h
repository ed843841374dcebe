#pragma once
// One food item a treadmill segment spawns as its belt runs.
#include <memory>

#include "engine/content/fields.h"
#include "engine/content/template.h"

namespace game {

struct EatsGenerateInfo {
    std::shared_ptr<const engine::Template> Eat;
    float Duration = 0;  // seconds
    engine::Vec3 Offset{0, 0, 0};

    void Reflect(engine::Fields& f) { f("Eat", Eat)("Duration", Duration)("Offset", Offset); }
};

}  // namespace game
