#pragma once
// A trigger volume on a segment that sends its game command when the heroine runs into it: movers,
// dancers and switches authored on the segment start as she arrives.
#include "engine/core/component.h"

namespace game {

class SendGameCommand;

class ActivationTrigger : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::Ref<SendGameCommand> _sendGameCommand;  // the sender on the same entity

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
