/*
 * Connects commands to effects by two routes that meet in OnInteraction. At run time a handler
 * subscribes to the receiver on its entity when it wakes; separately, static initialisation adds
 * one named entry per command, which the content check looks up and which can also call the
 * handler. OnInteraction then decides whether the effect runs now, later or not at all.
 */
#include "game/core/scenery/game_command_handler.h"

#include <utility>

#include "engine/content/fields.h"
#include "engine/content/handlers.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "game/core/scheduling.h"
#include "game/core/scenery/game_command_receiver.h"

namespace game {

namespace {
// A handler answers its own command's name (and only that one), which is what the content check
// verifies for every sender.
template <GameCommandType type>
bool AnswersCommand(const engine::Component& c) {
    const auto* h = dynamic_cast<const GameCommandHandler*>(&c);
    return h && h->interactionType == type;
}

template <GameCommandType type>
void AddCommandName() {
    engine::Handlers::Add(&AnswersCommand<type>, engine::EnumName(type),
                          [](engine::Component& c) { static_cast<GameCommandHandler&>(c).OnInteraction(); });
}

// With COMMAND_COUNT 9 the sequence is 0 to 7, and the + 1 turns it into commands 1 to 8. A new
// command is covered once COMMAND_COUNT grows with it, as long as the values stay dense.
template <std::size_t... I>
void AddCommandNames(std::index_sequence<I...>) {
    // None (0) is "no command": nothing answers it.
    (AddCommandName<static_cast<GameCommandType>(I + 1)>(), ...);
}

const bool kCommandNames = [] {
    AddCommandNames(std::make_index_sequence<GameCommandReceiver::COMMAND_COUNT - 1>());
    return true;
}();
}  // namespace

void GameCommandHandler::Reflect(engine::Fields& f) {
    f("interactionType", interactionType)("isOneShot", isOneShot)("coolDown", coolDown)("startDelay", startDelay)(
        "isTriggered", isTriggered)("startTime", startTime);
}

// The list is picked once, from interactionType as it is now; changing the field later does not
// move the subscription.
void GameCommandHandler::Awake() {
    if (auto* receiver = GetComponent<GameCommandReceiver>())
        Listen(receiver->Callbacks(interactionType), &GameCommandHandler::OnInteraction);
}

void GameCommandHandler::OnInteraction() {
    if (isOneShot && isTriggered) return;
    isTriggered = true;
    const float now = engine::Time::TimeSinceStart();
    if (coolDown > 0) {
        if (_passedOnce && !(now > startTime + coolDown)) return;
        _passedOnce = true;
        // The cool-down starts at the delayed effect, not at the command. With coolDown 2 and
        // startDelay 1, a command at 10 sets startTime to 11, and the next one passes only after
        // 13.
        startTime = now + startDelay;
    }
    if (startDelay > 0) {
        // The handler may be destroyed before the timer fires, so the callback holds a reference
        // and looks it up again instead of keeping a raw this.
        engine::Ref<GameCommandHandler> self(this);
        FunctionTimer::Create([self] {
            if (GameCommandHandler* h = self.Get()) h->PerformInteraction();
        }, startDelay);
    } else {
        PerformInteraction();
    }
}

}  // namespace game
