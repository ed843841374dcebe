/*
 * Two effects that run behind the command handler's gate. Both set an animator trigger named after
 * an AnimationState value, so the animator needs triggers with exactly those names.
 * SimpleActivation can also pass a further command on, which lets one trigger start a chain.
 */
#include "game/core/scenery/simple_activation.h"

#include "engine/anim/animator.h"
#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "game/core/scenery/send_game_command.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SimpleActivation);
ENGINE_REGISTER_COMPONENT(SimpleAnimation);

void SimpleActivation::Reflect(engine::Fields& f) {
    // The base fields must be reflected as well, or the command, cool-down and delay could not be
    // set from content.
    GameCommandHandler::Reflect(f);
    f("_animator", _animator)("_goActivation", _goActivation)("OnStartCommand", OnStartCommand)(
        "OnStopCommand", OnStopCommand)("OnLoopChanged", OnLoopChanged);
}

void SimpleActivation::PerformInteraction() {
    if (engine::Animator* a = _animator.Get()) a->SetTrigger(engine::EnumName(AnimationState::Play));
    // The follow-up command goes out before the objects below are switched on, so its handlers run
    // while those may still be inactive.
    if (SendGameCommand* start = OnStartCommand.Get()) start->Send();
    for (auto& go : _goActivation)
        if (engine::Entity* e = go.Get()) e->SetActive(true);
}

void SimpleAnimation::Reflect(engine::Fields& f) {
    GameCommandHandler::Reflect(f);
    f("_animatorGirl", _animatorGirl)("_isStrafeRight", _isStrafeRight);
}

void SimpleAnimation::PerformInteraction() {
    if (engine::Animator* a = _animatorGirl.Get())
        a->SetTrigger(engine::EnumName(_isStrafeRight ? AnimationState::StrafeRight : AnimationState::StrafeLeft));
    // Flipped after use: starting from false the rival goes left, then right, then left again. The
    // side changes even when no animator is set.
    _isStrafeRight = !_isStrafeRight;
}

}  // namespace game
