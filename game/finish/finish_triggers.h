#pragma once
// The triggers along the finish run: the slow-down trigger that starts the regular finish's run
// (and its tap phase) and the trigger that switches the finish's effects on.
#include <vector>

#include "engine/core/component.h"

namespace game {

class FinishStartLogic : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_percentSlow"
    float PercentSlow() const { return _percentSlow; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    float _percentSlow = 1;  // share of the finish speed to run at
};

class FinishFXActivated : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_fxObjects"

protected:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    std::vector<engine::Ref<engine::Entity>> _fxObjects;
};

}  // namespace game
