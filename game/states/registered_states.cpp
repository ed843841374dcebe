/*
 * Registers the passive states as BaseState kinds, which is how PlayerSystem::Setup comes to
 * create them without naming each one.
 */
#include "game/states/registered_states.h"

namespace game {

// The factory passes on only the player and the switcher, since a passive state has no use for
// touch input, camera or settings.
#define SNACK_PASSIVE_STATE(Type)                                                                 \
    ENGINE_REGISTER_KIND_WITH(BaseState, Type,                                                    \
                              [](const StateSetup& s) { return std::make_unique<Type>(s.player, s.switcher); })

SNACK_PASSIVE_STATE(JumpState);
SNACK_PASSIVE_STATE(UsualJumpState);
SNACK_PASSIVE_STATE(HoleJumpState);
SNACK_PASSIVE_STATE(HoleGetStack);
SNACK_PASSIVE_STATE(BeamMovement);
SNACK_PASSIVE_STATE(PhysicsJumpCurve);
SNACK_PASSIVE_STATE(FightEnemyState);
SNACK_PASSIVE_STATE(FinishState);
SNACK_PASSIVE_STATE(MovementFinish);
SNACK_PASSIVE_STATE(PhysicsJumpCurveFinish);
SNACK_PASSIVE_STATE(BeamRotateMovement);
SNACK_PASSIVE_STATE(SlideMovement);

#undef SNACK_PASSIVE_STATE

}  // namespace game
