#pragma once
// Tints a splash's particle systems with one colour of its list; whatever sets `n` (an animation, a
// palette) changes the colour, and the systems are recoloured only when it changes.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class Splash_FX : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    std::vector<engine::Color> col;
    std::vector<engine::Ref<engine::ParticleSystem>> pss;  // every system below it, taken on its first frame
    int n = 0;
    int nOld = -1;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace game
