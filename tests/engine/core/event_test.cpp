/*
 * Checks the order in which an event calls its listeners, and when a subscription ends. Listeners
 * append to a log or bump a counter, and the tests compare these after each Raise. The first tests
 * subscribe directly on the event and remove listeners by token or by object and method. The later
 * ones use scoped subscriptions, held by a component, a Subscriptions list or a single handle,
 * which end with their owner and tolerate the event going first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using engine::Event;

namespace {
// The log is borrowed and shared between listeners, so entries show the order across them: id "a"
// raised with 2 writes "a2".
struct Listener {
    std::vector<std::string>* log;
    std::string id;
    void On(int v) { log->push_back(id + std::to_string(v)); }
};
}  // namespace

TEST(Event, RaisesInSubscriptionOrderAndNothingWithoutListeners) {
    Event<int> e;
    e.Raise(1);  // no listener: nothing happens
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Subscribe(&a, &Listener::On);
    e.Subscribe(&b, &Listener::On);
    e.Subscribe([&](int v) { log.push_back("f" + std::to_string(v)); });
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "b2", "f2"}));
}

// With a, b, a subscribed, dropping the latest a leaves a, b and the log "a1", "b1". Dropping the
// earliest would have given "b1", "a1".
TEST(Event, UnsubscribeRemovesOneRegistrationTheLatest) {
    Event<int> e;
    std::vector<std::string> log;
    Listener a{&log, "a"}, b{&log, "b"};
    e.Subscribe(&a, &Listener::On);
    e.Subscribe(&b, &Listener::On);
    e.Subscribe(&a, &Listener::On);
    e.Unsubscribe(&a, &Listener::On);
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
    e.Unsubscribe(&a, &Listener::On);
    e.Unsubscribe(&a, &Listener::On);  // nothing left to remove: no effect
    log.clear();
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b2"}));
}

TEST(Event, HandlersChangingTheListDoNotAffectTheCurrentRaise) {
    Event<> e;
    std::vector<std::string> log;
    // Declared before the first handler, which captures it by reference: the token is known only
    // once the second handler has been subscribed, and is read during the raise.
    engine::EventToken second = 0;
    e.Subscribe([&] {
        log.push_back("first");
        e.Unsubscribe(second);                             // removed, but this raise still calls it
        e.Subscribe([&] { log.push_back("added"); });   // added, called from the next raise on
    });
    second = e.Subscribe([&] { log.push_back("second"); });
    e.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    // This raise calls "first" again, which subscribes one more "added". That one waits for a
    // later raise, so the log holds "added" once.
    e.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(Event, DestroyedComponentListenerIsSkipped) {
    struct C : engine::Component {
        int hits = 0;
        void On() { ++hits; }
    };
    test::TestWorld w({.bootContent = false});
    Event<> e;
    auto* c = w->CreateEntity("E")->AddComponent<C>();
    int outside = 0;
    // Subscribed directly, with no handle and no Unsubscribe, so the event itself has to notice
    // that the component is gone.
    e.Subscribe(c, &C::On);
    e.Subscribe([&] { ++outside; });
    e.Raise();
    EXPECT_EQ(c->hits, 1);
    w->Destroy(&c->GetEntity());
    // Destroy is deferred; this frame frees the component, and c must not be read after it.
    w.Frames(1);
    e.Raise();  // must not touch the freed component
    // One call per raise: a dead listener does not keep the next one from being called.
    EXPECT_EQ(outside, 2);
}

// ---- scoped subscriptions -------------------------------------------------------------------

namespace {
// Listens where a game component would: in OnEnable (ends at OnDisable) and in Start (ends at
// destruction).
struct ScopedListener : engine::Component {
    ScopedListener(Event<int>* e, Event<int>* s, std::vector<std::string>* l) : enabled(e), started(s), log(l) {}
    Event<int>* enabled;
    Event<int>* started;
    std::vector<std::string>* log;
    void OnEnabledEvent(int v) { log->push_back("enabled" + std::to_string(v)); }
    void OnStartedEvent(int v) { log->push_back("started" + std::to_string(v)); }

protected:
    // Runs at every enabling, so the subscription made here has to end at each disabling or
    // listeners would pile up.
    void OnEnable() override { Listen(*enabled, &ScopedListener::OnEnabledEvent); }
    void Start() override {
        Listen(*started, &ScopedListener::OnStartedEvent);
        Listen(*started, [this](int v) { log->push_back("lambda" + std::to_string(v)); });
    }
};
}  // namespace

TEST(Subscriptions, ComponentListensUntilDisabledOrDestroyedDependingOnWhereItListened) {
    test::TestWorld w({.bootContent = false});
    Event<int> enabled, started;
    std::vector<std::string> log;
    // The entity is active, so OnEnable has already subscribed when AddComponent returns, whereas
    // Start waits for the first frame.
    auto* c = w->CreateEntity("E")->AddComponent<ScopedListener>(&enabled, &started, &log);
    w.Frames(1);  // Start
    enabled.Raise(1);
    started.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"enabled1", "started1", "lambda1"}));

    log.clear();
    c->SetEnabled(false);
    enabled.Raise(2);
    started.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"started2", "lambda2"})) << "disabling ends only what OnEnable made";
    c->SetEnabled(true);
    // The component is already enabled, so this second call must not subscribe again.
    c->SetEnabled(true);
    EXPECT_EQ(enabled.ListenerCount(), 1u) << "enabling again listens once more, not twice";

    log.clear();
    w->Destroy(&c->GetEntity());
    w.Frames(1);
    enabled.Raise(3);
    started.Raise(3);
    EXPECT_TRUE(log.empty()) << "a destroyed subscriber is never called";
    EXPECT_FALSE(enabled.HasListeners());
    EXPECT_FALSE(started.HasListeners()) << "lambdas are removed too, not merely skipped";
}

TEST(Subscriptions, PlainObjectsAreReleasedWithTheirListAndOutliveTheirEvents) {
    std::vector<std::string> log;
    Event<int> e;
    {
        // Declared before the list, so the list is destroyed first and ends its registrations
        // while the listener still exists.
        Listener a{&log, "a"};
        engine::Subscriptions subs;
        subs.Add(e, &a, &Listener::On).Add(e, [&](int v) { log.push_back("f" + std::to_string(v)); });
        e.Raise(1);
        EXPECT_EQ(e.ListenerCount(), 2u);
        // Ends both registrations, so 2 reaches nobody. The list stays usable: the next Add makes
        // the listener hear 3.
        subs.Clear();
        e.Raise(2);
        subs.Add(e, &a, &Listener::On);
        e.Raise(3);
    }  // the list goes with its owner
    e.Raise(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "f1", "a3"}));
    EXPECT_FALSE(e.HasListeners());

    // A handle that outlives its event (a component's event destroyed first) ends quietly.
    engine::Subscriptions late;
    engine::Subscription single;
    {
        // The event dies at the end of this block while both handles outside still hold a
        // registration on it.
        Event<int> shortLived;
        late.Add(shortLived, [](int) {});
        single = shortLived.Listen([](int) {});
        EXPECT_TRUE(single.Active());
    }
    // The handle turned inactive through the event's destruction alone; nothing has reset it yet.
    EXPECT_FALSE(single.Active());
    late.Clear();
    single.Reset();
}

TEST(Subscriptions, ASingleHandleEndsWhenReassignedOrMoved) {
    Event<> first, second;
    int hits = 0;
    engine::Subscription s = first.Listen([&] { ++hits; });
    engine::Subscription moved = std::move(s);
    first.Raise();
    EXPECT_EQ(hits, 1) << "moving keeps one registration";
    // Adding 10 rather than 1 tells the events apart: 1 + 10 = 11, while a surviving first
    // registration would give 12.
    moved = second.Listen([&] { hits += 10; });  // a new target: the old registration ends
    first.Raise();
    second.Raise();
    EXPECT_EQ(hits, 11);
    EXPECT_FALSE(first.HasListeners());
}
