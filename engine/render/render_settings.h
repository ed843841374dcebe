#pragma once
// The look of a scene: ambient light, linear fog, the sky material and the sun. One component per
// scene (the first enabled one counts); without it the renderer uses the defaults below.
// Quality settings (shadows) are process-wide, as the game switches them from measured frame rates.
#include <memory>

#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/render/light.h"
#include "engine/render/material.h"

namespace engine {

class RenderSettings : public Component {
public:
    void Reflect(Fields& f) override;
    // "ambientLight", "fog", "fogColor", "fogStartDistance", "fogEndDistance", "skybox", "sun"
    Color ambientLight{0.45f, 0.47f, 0.52f, 1};
    bool fog = false;
    Color fogColor{0.75f, 0.8f, 0.88f, 1};
    float fogStartDistance = 30;
    float fogEndDistance = 120;
    std::shared_ptr<Material> skybox;  // shader Sky; shared, so "_mult" changes reach every user
    Ref<Light> sun;

    // The first enabled settings of the current world, or null.
    static RenderSettings* Current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

ENGINE_ENUM(ShadowQuality, Disable, HardOnly, All)

namespace QualitySettings {
ShadowQuality Shadows();
void SetShadows(ShadowQuality quality);
// Resets to the defaults (hard shadows); a new world starts from them.
void Reset();
}  // namespace QualitySettings

}  // namespace engine
