#pragma once
// Gives a body figure a ragdoll: capsules and a sphere on its main bones, each on a rigid body
// jointed to the part above it, on the "Ragdoll" layer and tagged like the figure's owner (the
// multiplier tiles and the payout know the flying rival by her "Enemy" tag). The parts follow the
// animation until the ragdoll goes limp.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Ragdoll;
}

namespace game {

class FigureRagdoll : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "partTag", "mass"

    // Builds the parts once (the figure must have built its bones); later calls return the same
    // ragdoll. Null without a figure below this entity.
    engine::Ragdoll* Build();
    engine::Ragdoll* GetRagdoll() const { return _ragdoll.Get(); }

private:
    std::string partTag = "Enemy";
    float mass = 8;  // the whole figure's
    engine::Ref<engine::Ragdoll> _ragdoll;
};

}  // namespace game
