#pragma once
// Surface response shared by colliders: {"type": "PhysicMaterial", ...} under assets/physics/materials.
// When two materials meet, the combine mode of higher priority wins
// (Maximum > Multiply > Minimum > Average).
#include "engine/content/enum.h"
#include "engine/content/record.h"

namespace engine {

ENGINE_ENUM(PhysicMaterialCombine, Average, Minimum, Multiply, Maximum)

class PhysicMaterial : public Record {
public:
    // Bullet has one friction coefficient per contact; dynamicFriction is the one used.
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    void Reflect(Fields& f) override;

    static float Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB);
};

}  // namespace engine
