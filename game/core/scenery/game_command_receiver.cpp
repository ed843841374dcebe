/*
 * Delivers a command to the handlers listening in its slot and keeps a record of what was
 * delivered. Each command type maps to one event in an array, so delivery is an index and a raise.
 * Receive first writes to a log shared by all receivers, then warns or calls the handlers. The
 * same log feeds the "commands" section of the state dump.
 */
#include "game/core/scenery/game_command_receiver.h"


#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/content/state_dump.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/core/scenery/send_game_command.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GameCommandReceiver);

namespace {
// Enough to show what a level's triggers did; a long run keeps its latest commands.
constexpr std::size_t kLogLimit = 200;

// A function-local static is built on first use, so the log exists whichever static initialiser or
// caller reaches it first.
std::vector<GameCommandReceiver::Received>& CommandLog() {
    static std::vector<GameCommandReceiver::Received> log;
    return log;
}

const bool kCommandsSectionAdded = [] {
    engine::StateDump::AddSection("commands", [] {
        engine::Json list = engine::Json::array();
        for (const auto& r : CommandLog()) {
            engine::Json entry{{"time", r.time}, {"command", r.command}, {"receiver", r.receiver},
                               {"handlers", r.handlers}};
            // The sender is left out of the entry when Receive was called without one.
            if (!r.sender.empty()) entry["sender"] = r.sender;
            list.push_back(std::move(entry));
        }
        return list;
    });
    return true;
}();
}  // namespace

std::size_t GameCommandReceiver::Slot(GameCommandType type) {
    const auto i = static_cast<std::size_t>(type);
    // A value outside the enum, such as 12, falls back to slot 0, the slot of None, so the arrays
    // are never indexed past their end.
    return i < COMMAND_COUNT ? i : 0;
}

engine::Subscription GameCommandReceiver::Register(GameCommandType type, std::function<void()> callback) {
    return handlers[Slot(type)].Listen(std::move(callback));
}

std::size_t GameCommandReceiver::HandlerCount(GameCommandType type) const {
    return handlers[Slot(type)].ListenerCount();
}

void GameCommandReceiver::Receive(GameCommandType type, const SendGameCommand* from) {
    const std::size_t slot = Slot(type);
    auto& log = CommandLog();
    if (log.size() >= kLogLimit) log.erase(log.begin());
    // Logged before the handlers run, so a command that a handler sends in turn appears after the
    // one that caused it. An unanswered command is logged too, with a handler count of 0.
    log.push_back({engine::Time::TimeSinceStart(), engine::EnumName(type), GetEntity().Path(),
                   from ? from->GetEntity().Path() : std::string(), handlers[slot].ListenerCount()});
    if (!handlers[slot].HasListeners()) {
        if (!_warned[slot]) {
            _warned[slot] = true;
            engine::Log::Warning("\"" + GetEntity().Path() + "\" has no handler for the game command \"" +
                                 engine::EnumName(type) + "\"; ignored");
        }
        return;
    }
    handlers[slot].Raise();
}

const std::vector<GameCommandReceiver::Received>& GameCommandReceiver::Log() { return CommandLog(); }
// Clears the shared list only; the _warned flags stay set, so a receiver does not repeat its
// warnings.
void GameCommandReceiver::ClearLog() { CommandLog().clear(); }

}  // namespace game
