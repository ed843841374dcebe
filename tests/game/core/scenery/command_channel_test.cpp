// The scene command channel: who a command reaches, in which order, and the gates on both ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/handlers.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/core/scenery/game_command_handler.h"
#include "game/core/scenery/game_command_receiver.h"
#include "game/core/scenery/send_game_command.h"
#include "game/core/scenery/simple_transformer.h"
#include "support/test_world.h"

namespace {

using game::GameCommandType;

// A handler that writes down when its effect ran.
class RecordingHandler : public game::GameCommandHandler {
public:
    // Names this handler in the shared order list. Together with the list it shows which handlers
    // ran and in which sequence.
    std::string tag;
    // Optional: with a null list the handler only records times in its own effects.
    std::vector<std::string>* order = nullptr;
    std::vector<float> effects;
    void PerformInteraction() override {
        // This is the time the effect runs, not the time the command arrived, so a start delay
        // shows up as the difference between the two.
        effects.push_back(engine::Time::TimeSinceStart());
        if (order) order->push_back(tag);
    }
};

// One world plus the list its handlers write to. Handlers keep the address of that list, so a
// Channel must not be moved or copied once it has any.
struct Channel {
    test::TestWorld world;
    std::vector<std::string> order;

    game::GameCommandReceiver* Receiver(const char* name) {
        return world->CreateEntity(name)->AddComponent<game::GameCommandReceiver>();
    }
    RecordingHandler* Handler(game::GameCommandReceiver* r, const char* tag, GameCommandType type) {
        // The command a handler answers is authored before it is created.
        auto h = std::make_unique<RecordingHandler>();
        h->tag = tag;
        h->order = &order;
        h->interactionType = type;
        // Ownership passes to the entity here. The returned pointer is only borrowed and must not
        // be used after the handler is destroyed.
        return static_cast<RecordingHandler*>(r->GetEntity().AddComponent(std::move(h)));
    }
    // Each sender sits on its own entity, called "Sender", which is the name the receiver's log
    // reports. Cool-down and one-shot keep their defaults unless a test changes them.
    game::SendGameCommand* Sender(game::GameCommandReceiver* to, GameCommandType type) {
        auto* s = world->CreateEntity("Sender")->AddComponent<game::SendGameCommand>();
        s->interactiveObject = to;
        s->interactionType = type;
        return s;
    }
};

// Warning lines, kept off stderr while it lives.
struct WarningLog {
    std::vector<std::string> lines;
    // The listener captures this, so the object has to stay where it was built. The lines vector
    // is declared first and therefore already exists when the listener is registered.
    int token = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning) lines.emplace_back(text);
    });
    WarningLog() { engine::Log::SetEchoToStderr(false); }
    ~WarningLog() {
        // Has to happen before the members go, or a later warning would be written into a dead
        // vector.
        engine::Log::RemoveListener(token);
        engine::Log::SetEchoToStderr(true);
    }
};

TEST(CommandChannel, ASenderReachesItsOwnReceiverWhoseHandlersRunInRegistrationOrder) {
    Channel c;
    auto* doors = c.Receiver("Doors");
    auto* lights = c.Receiver("Lights");
    RecordingHandler* first = c.Handler(doors, "first", GameCommandType::Open);
    c.Handler(doors, "second", GameCommandType::Open);
    c.Handler(doors, "closer", GameCommandType::Close);
    c.Handler(lights, "lamp", GameCommandType::Open);
    auto* sender = c.Sender(doors, GameCommandType::Open);
    // The log is static and outlives a single test, so it is emptied here to make the size check
    // below count this test's command alone.
    game::GameCommandReceiver::ClearLog();
    c.world.Frames(1);

    sender->Send();
    // "closer" is missing because it answers another command, "lamp" because it belongs to another
    // receiver.
    EXPECT_EQ(c.order, (std::vector<std::string>{"first", "second"}));
    ASSERT_EQ(game::GameCommandReceiver::Log().size(), 1u);
    const auto& logged = game::GameCommandReceiver::Log().back();
    EXPECT_EQ(logged.command, "Open");
    EXPECT_EQ(logged.receiver, "Doors");
    EXPECT_EQ(logged.sender, "Sender");
    // One command makes one log entry however many handlers ran; the entry carries their number.
    EXPECT_EQ(logged.handlers, 2u);

    // A destroyed handler leaves the list; the others keep their order.
    c.world->Destroy(first);
    // Longer than the default one-second cool-down, which would otherwise drop the next send and
    // leave the order list empty.
    c.world.Seconds(1.1f);
    c.order.clear();
    sender->Send();
    EXPECT_EQ(c.order, (std::vector<std::string>{"second"}));

    // Content reaches a handler by its command's name, and only by that name.
    c.order.clear();
    EXPECT_TRUE(engine::Handlers::Send(lights->GetEntity(), "Open"));
    // A handler for Close does exist on Doors, but the lookup stays on the entity it is given, so
    // Lights reports false.
    EXPECT_FALSE(engine::Handlers::Send(lights->GetEntity(), "Close"));
    EXPECT_EQ(c.order, (std::vector<std::string>{"lamp"}));
}

TEST(CommandChannel, ACommandNobodyAnswersIsIgnoredWithOneWarningPerReceiver) {
    Channel c;
    auto* doors = c.Receiver("Doors");
    auto* gate = c.Receiver("Gate");
    c.Handler(doors, "opener", GameCommandType::Open);
    c.world.Frames(1);
    // Created after the set-up frame, so that only warnings caused by the commands below are
    // counted.
    WarningLog warnings;
    for (int i = 0; i < 3; ++i) doors->Receive(GameCommandType::Spawn);
    gate->Receive(GameCommandType::Spawn);
    gate->Receive(GameCommandType::Destroy);
    EXPECT_TRUE(c.order.empty());
    // Five commands give three warnings: one for Doors and its three Spawns, one for Gate's Spawn,
    // one for Gate's Destroy. The limit thus applies to each pair of receiver and command, not to
    // the receiver alone.
    ASSERT_EQ(warnings.lines.size(), 3u);
    EXPECT_NE(warnings.lines[0].find("\"Doors\" has no handler for the game command \"Spawn\""), std::string::npos)
        << warnings.lines[0];
    EXPECT_NE(warnings.lines[2].find("\"Destroy\""), std::string::npos);
}

TEST(CommandChannel, TheSendersCoolDownAndOneShot) {
    struct Case {
        const char* what;
        float coolDown;
        bool oneShot;
        float gap;      // seconds between two sends
        int received;
    };
    const Case cases[] = {
        {"the default cool-down drops a send 0.5 s later", 1, false, 0.5f, 1},
        {"and lets one through after the cool-down", 1, false, 1.05f, 2},
        {"no cool-down: every send", 0, false, 0.0f, 2},
        {"one-shot: never a second", 0, true, 2.0f, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh channel for each case, so no cool-down or one-shot state carries over from the
        // one before.
        Channel c;
        auto* doors = c.Receiver("Doors");
        RecordingHandler* h = c.Handler(doors, "opener", GameCommandType::Open);
        auto* sender = c.Sender(doors, GameCommandType::Open);
        sender->coolDown = k.coolDown;
        sender->oneShot = k.oneShot;
        // The first send of a level that starts right away is not swallowed by the cool-down.
        sender->Send();
        // With a gap of zero no frame is stepped, and both sends happen at the same game time.
        if (k.gap > 0) c.world.Seconds(k.gap);
        sender->Send();
        // The first send accounts for one effect in every case, so an expected 2 means that the
        // second got through.
        EXPECT_EQ(int(h->effects.size()), k.received);
    }
}

TEST(CommandChannel, TemperatureCoolsOverASecondAndExitRearmsAOneShotSender) {
    Channel c;
    auto* doors = c.Receiver("Doors");
    RecordingHandler* h = c.Handler(doors, "opener", GameCommandType::Start);
    auto* sender = c.Sender(doors, GameCommandType::Start);
    sender->oneShot = true;
    // The rotator shares the sender's entity and no command is sent to it. It is there to show
    // that Exit switches off a mover beside the sender.
    auto* mover = sender->GetEntity().AddComponent<game::SimpleRotator>();
    mover->activate = true;
    // Checked before any time has passed: a sender that has not sent yet must be cold even at the
    // start of the clock.
    EXPECT_EQ(sender->Temperature(), 0);
    c.world.Seconds(2);
    sender->Send();
    EXPECT_FLOAT_EQ(sender->Temperature(), 1);
    c.world.Seconds(0.5f);
    // The fall is linear, 1 at the send and 0 a second later. The tolerance leaves room for about
    // one frame.
    EXPECT_NEAR(sender->Temperature(), 0.5f, 0.02f);
    c.world.Seconds(0.6f);
    // 1.1 s after the send the value is exactly 0, so it stops there instead of going on to -0.1.
    EXPECT_EQ(sender->Temperature(), 0);
    sender->Send();
    EXPECT_EQ(h->effects.size(), 1u);  // one-shot
    sender->Exit();
    EXPECT_FALSE(mover->activate);
    EXPECT_FALSE(sender->isTriggered);
    // The last send that got through is 1.1 s old, so the cool-down is over and only the one-shot
    // state could still block this one. Exit has cleared it.
    sender->Send();
    EXPECT_EQ(h->effects.size(), 2u);
}

TEST(CommandChannel, TheHandlersGateOneShotCoolDownAndStartDelay) {
    struct Case {
        const char* what;
        bool oneShot;
        float coolDown, startDelay;
        std::vector<float> commands;  // game clock of each command
        std::vector<float> effects;   // game clock of each effect
    };
    // In the last case the command at 0.5 takes effect at 1.0. The one at 1.8 comes 0.8 s after
    // that and is dropped, though it is 1.3 s after the first command. The one at 2.2 is 1.2 s
    // after the effect, passes, and runs at 2.7.
    const Case cases[] = {
        {"every command", false, 0, 0, {0.5f, 1.0f, 1.5f}, {0.5f, 1.0f, 1.5f}},
        {"one-shot", true, 0, 0, {0.5f, 1.0f}, {0.5f}},
        {"cool-down of 1 s", false, 1, 0, {0.5f, 1.0f, 1.6f}, {0.5f, 1.6f}},
        {"start delay", false, 0, 0.5f, {0.5f}, {1.0f}},
        // The cool-down counts from the delayed start.
        {"cool-down after a delayed start", false, 1, 0.5f, {0.5f, 1.8f, 2.2f}, {1.0f, 2.7f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Channel c;
        auto* doors = c.Receiver("Doors");
        RecordingHandler* h = c.Handler(doors, "opener", GameCommandType::Open);
        h->isOneShot = k.oneShot;
        h->coolDown = k.coolDown;
        h->startDelay = k.startDelay;
        for (float at : k.commands) {
            // The small margin absorbs rounding in the summed clock, which could otherwise cost an
            // extra frame and shift the command.
            c.world->StepUntil([&] { return engine::Time::TimeSinceStart() >= at - 1e-4f; });
            // Goes straight to the receiver, because a sender's own cool-down would hide the
            // handler's gates.
            doors->Receive(GameCommandType::Open);
        }
        // Outlasts the longest start delay, 0.5 s, so pending effects arrive and an unwanted extra
        // one would be counted too.
        c.world.Seconds(1.5f);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(h->effects.size(), k.effects.size());
        for (std::size_t i = 0; i < k.effects.size(); ++i) EXPECT_NEAR(h->effects[i], k.effects[i], 0.02f) << i;
    }
}

TEST(CommandChannel, TheContentCheckNamesASenderItsReceiverCannotAnswer) {
    struct Case {
        const char* sent;
        bool withReceiver;
        const char* error;  // "" when the template is fine
    };
    const Case cases[] = {
        {"Start", true, ""},
        {"Open", true, "game command \"Open\" has no handler on \"Mover\" (it answers: Start)"},
        {"None", true, "sends no command"},
        {"Start", false, "names no GameCommandReceiver"},
    };
    test::TestWorld world;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sent);
        engine::Json sender = {{"type", "SendGameCommand"}, {"interactionType", k.sent}};
        // Left out entirely when the case wants no receiver, so the sender's reference stays
        // unset.
        if (k.withReceiver) sender["interactiveObject"] = {{"ref", "Mover#GameCommandReceiver"}};
        // The sender is component 0 of child 0, which is where the path expected in the error
        // comes from. On Mover the SimpleRotator is the handler, and it answers Start only.
        engine::Json doc = {
            {"type", "Template"},
            {"root",
             {{"name", "Segment"},
              {"children",
               {{{"name", "Trigger"}, {"components", {sender}}},
                {{"name", "Mover"},
                 {"components",
                  {{{"type", "GameCommandReceiver"}}, {{"type", "SimpleRotator"}, {"interactionType", "Start"}}}}}}}}}};
        std::string error;
        auto t = engine::Template::Create("test/segment.json", doc, &error);
        if (*k.error == 0) {
            EXPECT_TRUE(t) << error;
        } else {
            EXPECT_FALSE(t);
            EXPECT_NE(error.find(k.error), std::string::npos) << error;
            EXPECT_NE(error.find("test/segment.json: /root/children/0/components/0/"), std::string::npos) << error;
        }
    }
}

}  // namespace
