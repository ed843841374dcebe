#pragma once
// Components that feed global shader values: BlinkFX passes the blink its animation drives,
// WarpMaterials the world depth at which materials that bend the world start bending.
#include "engine/core/component.h"

namespace engine {
class Animator;
}

namespace game {

class BlinkFX : public engine::Component {
public:
    static constexpr const char* PLAY = "Play";
    static constexpr const char* BLINK_FX = "BlinkFX";

    void Reflect(engine::Fields& f) override;

    float blinkFX = 0;  // the animator's "BlinkFX" curve writes it
    engine::Ref<engine::Animator> anim;

protected:
    void OnEnable() override;
    void Update() override;
};

class WarpMaterials : public engine::Component {
protected:
    void Update() override;
};

}  // namespace game
