#pragma once
// Lights. The renderer uses one directional light (the sun): the render settings' sun, else the
// first enabled directional light. It shines along its entity's forward axis.
#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

ENGINE_ENUM(LightType, Directional)
ENGINE_ENUM(LightShadows, None, Hard, Soft)

class Light : public Component {
public:
    void Reflect(Fields& f) override;  // "lightType", "color", "intensity", "shadows", "shadowStrength"
    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    LightShadows shadows = LightShadows::Hard;
    float shadowStrength = 1;

    Vec3 Direction() const;  // unit vector the light travels along

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
