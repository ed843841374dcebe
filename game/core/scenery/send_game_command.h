#pragma once
// The sending end of the scene command channel: triggers, decorations and rivals call Send() to
// pass their command to the receiver they were authored with. A cool-down keeps a trigger that is
// touched repeatedly from flooding it.
#include "engine/core/component.h"
#include "game/core/enums.h"

namespace engine {
class AudioSource;
}

namespace game {

class GameCommandReceiver;

class SendGameCommand : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    GameCommandType interactionType = GameCommandType::None;
    engine::Ref<GameCommandReceiver> interactiveObject;
    bool oneShot = false;
    float coolDown = 1;  // seconds between two sends
    engine::Ref<engine::AudioSource> onSendAudio;
    float audioDelay = 0;
    float lastSendTime = 0;  // game clock of the last send
    bool isTriggered = false;

    void Send();
    // Stops the mover on this entity and lets a one-shot sender fire again.
    void Exit();
    // 1 right after a send, falling to 0 over one second (0 before the first send).
    float Temperature() const;

protected:
    void CheckContent(engine::ContentCheck& check) const override;

private:
    bool _sentOnce = false;  // the cool-down runs from the last send, never from the clock's start
};

// Sent from an animator's state; the same sender with the same cool-down.
class SendOnAnimatorPlay : public SendGameCommand {};

}  // namespace game
