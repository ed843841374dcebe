#include "game/states/registered_states.h"

namespace game {

#define SNACK_PASSIVE_STATE(Type)                                                                 \
    ENGINE_REGISTER_KIND_WITH(BaseState, Type,                                                    \
                              [](const StateSetup& s) { return std::make_unique<Type>(s.player, s.switcher); })

SNACK_PASSIVE_STATE(PhysicsJumpCurveFinish);

#undef SNACK_PASSIVE_STATE

}  // namespace game
