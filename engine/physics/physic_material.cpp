/*
 * Reads and checks a surface's friction and bounce, and blends the values of two surfaces that
 * touch.
 */
#include "engine/physics/physic_material.h"

#include <algorithm>

#include "engine/content/registry.h"

namespace engine {

ENGINE_REGISTER_RECORD(PhysicMaterial);

void PhysicMaterial::Reflect(Fields& f) {
    f("dynamicFriction", dynamicFriction)("staticFriction", staticFriction)("bounciness", bounciness)(
        "frictionCombine", frictionCombine)("bounceCombine", bounceCombine);
    if (!f.Reading()) return;
    auto& c = *f.Context();
    if (dynamicFriction < 0 || staticFriction < 0) c.Error("friction must not be negative");
    if (bounciness < 0 || bounciness > 1) c.Error("bounciness must lie in 0..1");
}

// Relies on the enumerators being declared in rising priority, so std::max picks the winning mode.
// With 0.6 in Average against 0.2 in Minimum, Minimum wins and the result is 0.2.
float PhysicMaterial::Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
        case PhysicMaterialCombine::Average: break;
    }
    return (a + b) * 0.5f;
}

}  // namespace engine
