#pragma once
// The scene command channel's receiving end: the handlers on its entity register under the command
// they answer, and a command received calls them in registration order. Senders hold a reference
// to the receiver they talk to, so one trigger reaches exactly the objects it was authored for.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/enums.h"

namespace game {

class SendGameCommand;

class GameCommandReceiver : public engine::Component {
public:
    // Every command type is a slot; the members are dense from None (0) to Stop (8).
    static constexpr std::size_t COMMAND_COUNT = 9;

    // Adds `callback` under `type`; it stays registered until the returned handle ends.
    engine::Subscription Register(GameCommandType type, std::function<void()> callback);
    // Calls every callback of `type` in registration order. A command nobody here answers is
    // ignored with one warning per receiver and command. `from` only names the sender in the log.
    void Receive(GameCommandType type, const SendGameCommand* from = nullptr);
    std::size_t HandlerCount(GameCommandType type) const;

    // The list a handler joins (GameCommandHandler listens to it for its whole life).
    engine::Event<>& Callbacks(GameCommandType type) { return handlers[Slot(type)]; }

    // Recent commands of this run, oldest first (the "commands" section of --state-out).
    struct Received {
        float time = 0;
        std::string command, receiver, sender;
        std::size_t handlers = 0;
    };
    static const std::vector<Received>& Log();
    static void ClearLog();

private:
    static std::size_t Slot(GameCommandType type);

    std::array<engine::Event<>, COMMAND_COUNT> handlers;
    std::array<bool, COMMAND_COUNT> _warned{};
};

}  // namespace game
