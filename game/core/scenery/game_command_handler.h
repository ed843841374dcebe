#pragma once
// Base of everything a game command sets off. When created it joins the receiver on its own entity
// under the command it answers; OnInteraction is the gate (one-shot, cool-down, start delay) in
// front of the effect, PerformInteraction. Handlers also answer their command by name, so content
// that sends a command an object does not answer fails the content check.
#include "engine/core/component.h"
#include "game/core/enums.h"

namespace game {

class GameCommandHandler : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    GameCommandType interactionType = GameCommandType::None;
    bool isOneShot = false;
    float coolDown = 0;    // seconds between two effects; 0 lets every command through
    float startDelay = 0;  // seconds from the command to the effect
    bool isTriggered = false;
    float startTime = 0;   // game clock

    // The effect itself.
    virtual void PerformInteraction() = 0;
    // The gate: called for every command received.
    virtual void OnInteraction();

protected:
    void Awake() override;

private:
    bool _passedOnce = false;  // the cool-down counts from the first effect, not from the clock's start
};

}  // namespace game
