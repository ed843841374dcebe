#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using engine::Event;

namespace {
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
    e.Subscribe(c, &C::On);
    e.Subscribe([&] { ++outside; });
    e.Raise();
    EXPECT_EQ(c->hits, 1);
    w->Destroy(&c->GetEntity());
    w.Frames(1);
    e.Raise();  // must not touch the freed component
    EXPECT_EQ(outside, 2);
}
