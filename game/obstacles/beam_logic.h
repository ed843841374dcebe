#pragma once
// The balance indicator of the gameplay panel while she walks a beam: an arrow that leans with her,
// exaggerated so that a small tilt reads clearly.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class PlayerHandler;

class BeamLogic : public engine::Component {
public:
    // "_rootArrow", "_offsetArrow"
    void Reflect(engine::Fields& f) override;

    void StartArrow(PlayerHandler& player);
    // The arrow's lean for her root's world z angle (0..360).
    float ArrowAngle(float rootAngle) const;

protected:
    void OnEnable() override;
    void Update() override;

private:
    engine::Ref<engine::Entity> _rootArrow;
    engine::Vec3 _offsetArrow{0, 0, -9};
    engine::Ref<PlayerHandler> _playerHandler;
};

}  // namespace game
