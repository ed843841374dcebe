/*
 * Passes a command to one chosen receiver, behind a one-shot flag and a cool-down. Send updates
 * its own state first, then calls the receiver directly, then starts the sound; Temperature reads
 * the same timestamp. The content check follows the same path ahead of play, from the command to
 * the receiver's entity to a handler that answers it by name.
 */
#include "game/core/scenery/send_game_command.h"

#include "engine/audio/audio_source.h"
#include "engine/content/fields.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "game/core/scenery/game_command_receiver.h"
#include "game/core/scenery/simple_transformer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SendGameCommand);
ENGINE_REGISTER_COMPONENT(SendOnAnimatorPlay);

void SendGameCommand::Reflect(engine::Fields& f) {
    f("interactionType", interactionType)("interactiveObject", interactiveObject)("oneShot", oneShot)(
        "coolDown", coolDown)("onSendAudio", onSendAudio)("audioDelay", audioDelay)("lastSendTime", lastSendTime)(
        "isTriggered", isTriggered);
}

void SendGameCommand::Send() {
    if (oneShot && isTriggered) return;
    const float now = engine::Time::TimeSinceStart();
    // A refused call changes nothing, so it does not prolong the wait. With coolDown 1 and a send
    // at 5.0, a call at 5.6 is dropped and one at 6.0 passes.
    if (_sentOnce && now - lastSendTime < coolDown) return;
    // The state is set before Receive because handlers run inside that call; if one of them leads
    // back to this sender, the cool-down or the one-shot flag stops the loop. A sender with
    // coolDown 0 and no oneShot has no such stop.
    isTriggered = true;
    _sentOnce = true;
    lastSendTime = now;
    if (GameCommandReceiver* receiver = interactiveObject.Get()) receiver->Receive(interactionType, this);
    if (engine::AudioSource* audio = onSendAudio.Get()) audio->PlayDelayed(audioDelay);
}

// The cool-down is left running, so a send directly after Exit can still be refused.
void SendGameCommand::Exit() {
    if (auto* mover = GetComponent<SimpleTransformer>()) mover->activate = false;
    isTriggered = false;
}

float SendGameCommand::Temperature() const {
    if (!_sentOnce) return 0;
    // A quarter of a second after a send this gives 0.75; the fade takes one second whatever
    // coolDown is.
    return 1 - engine::Math::Clamp01(engine::Time::TimeSinceStart() - lastSendTime);
}

void SendGameCommand::CheckContent(engine::ContentCheck& check) const {
    if (interactionType == GameCommandType::None) {
        check.Error("interactionType", "sends no command (None)");
        return;
    }
    const GameCommandReceiver* receiver = interactiveObject.Get();
    if (!receiver) {
        check.Error("interactiveObject", "names no GameCommandReceiver to send to");
        return;
    }
    check.Handler("interactionType", receiver->GetEntity(), engine::EnumName(interactionType), "game command");
}

}  // namespace game
