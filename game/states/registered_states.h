#pragma once
// States that the machine registers (their index and type are part of its contract) but whose
// behaviour arrives with the obstacles and the finish: until then they hold still and ignore hooks.
#include "game/states/base_state.h"

namespace game {

class PassiveState : public BaseState {
public:
    using BaseState::BaseState;
    void Start(const IDataProvider*) override {}
    void Stop() override {}
    void LogicLateUpdate() override {}
    void LogicUpdate() override {}
    void FinishLogic() override {}
};

class PhysicsJumpCurveFinish : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(PhysicsJumpCurveFinish)
};

}  // namespace game
