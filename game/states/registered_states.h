/*
 * Defines placeholder states that can be created, found by type and made current like any other.
 * PassiveState overrides the hooks with empty bodies, and each class derived from it adds only
 * inherited constructors and its own identifier. As the hooks do nothing, such a state never
 * leaves by itself: the switch has to come from outside, for example from a transition.
 */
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

class JumpState : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(JumpState)
};
// Derives from JumpState, so a dynamic_cast to JumpState accepts it as well; the same holds for
// the two hole states below.
class UsualJumpState : public JumpState {
public:
    using JumpState::JumpState;
    SNACK_STATE_ID(UsualJumpState)
};
class HoleJumpState : public JumpState {
public:
    using JumpState::JumpState;
    SNACK_STATE_ID(HoleJumpState)
};
class HoleGetStack : public JumpState {
public:
    using JumpState::JumpState;
    SNACK_STATE_ID(HoleGetStack)
};
// Target of BeamTransition: were it not registered, PlayerSystem would leave that transition out.
class BeamMovement : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(BeamMovement)
};
class PhysicsJumpCurve : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(PhysicsJumpCurve)
};
class FightEnemyState : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(FightEnemyState)
};
class FinishState : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(FinishState)
};
// Where JumpTransitionFinish starts; PhysicsJumpCurveFinish is where it leads.
class MovementFinish : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(MovementFinish)
};
class PhysicsJumpCurveFinish : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(PhysicsJumpCurveFinish)
};
class BeamRotateMovement : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(BeamRotateMovement)
};
class SlideMovement : public PassiveState {
public:
    using PassiveState::PassiveState;
    SNACK_STATE_ID(SlideMovement)
};

}  // namespace game
