/*
 * Checks which component hooks run, and in what order, as entities are created, switched on and
 * off, moved, destroyed and kept across a scene load. Recorder writes each hook to one global log
 * as "id.Hook" and can run a callback inside some of them, which lets a test change the world in
 * mid-frame. Tests advance a world with Frames or Step, then compare the log, often through Only,
 * which picks out one component. Destroy takes effect at the end of a frame, so pointers to
 * destroyed objects are replaced by Ref where they are read later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// Global, so entries stay readable after the component that wrote them is gone. It must be cleared
// between tests.
std::vector<std::string> g_log;

class Recorder : public Component {
public:
    explicit Recorder(std::string id = "r") : id_(std::move(id)) {}
    // Callbacks are assigned after AddComponent returns. On an active entity Awake has run by
    // then, so onAwake takes effect only if the entity was inactive when the component was added.
    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDisable, onDestroy;

protected:
    void Awake() override {
        // Logged before the callback runs, here and in the other hooks, so whatever the callback
        // triggers appears after the hook that caused it.
        g_log.push_back(id_ + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { g_log.push_back(id_ + ".OnEnable"); }
    void Start() override {
        g_log.push_back(id_ + ".Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { g_log.push_back(id_ + ".FixedUpdate"); }
    void Update() override {
        g_log.push_back(id_ + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_log.push_back(id_ + ".LateUpdate"); }
    void OnDisable() override {
        g_log.push_back(id_ + ".OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        g_log.push_back(id_ + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }

private:
    std::string id_;
};

// Components that have only one of the frame hooks.
class LateOnly : public Component {
protected:
    void LateUpdate() override { g_log.push_back("l.LateUpdate"); }
};
class FixedOnly : public Component {
protected:
    void FixedUpdate() override { g_log.push_back("f.FixedUpdate"); }
};

// Returns one component's hooks in order without the prefix: "a.Start" becomes "Start" for id "a".
std::vector<std::string> Only(const std::string& id) {
    std::vector<std::string> v;
    // The search is pinned to position 0, making it a starts-with test. The dot is part of the
    // prefix, so id "a" would not match an entry of "ab".
    for (auto& s : g_log)
        if (s.rfind(id + ".", 0) == 0) v.push_back(s.substr(id.size() + 1));
    return v;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    // Each test gets a new fixture and therefore a new world, with no entities left from another
    // test.
    test::TestWorld w{{.bootContent = false}};
};
}  // namespace

TEST_F(LifecycleTest, OrderFromCreationToDestruction) {
    Entity* e = w->CreateEntity("E");
    e->AddComponent<Recorder>("a");
    EXPECT_EQ(Only("a"), (std::vector<std::string>{"Awake", "OnEnable"}));
    w.Frames(1);  // 1/60 s: no fixed step is due yet
    EXPECT_EQ(Only("a"), (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
    g_log.clear();
    w->Destroy(e);
    EXPECT_TRUE(Only("a").empty()) << "destroy is deferred";
    w.Frames(1);
    auto seq = Only("a");
    // The last frame may log updates before the entity dies, so only the final two entries are
    // fixed.
    ASSERT_GE(seq.size(), 2u);
    EXPECT_EQ(seq[seq.size() - 2], "OnDisable");
    EXPECT_EQ(seq.back(), "OnDestroy");
}

TEST_F(LifecycleTest, StartRunsBeforeFirstFixedUpdate) {
    w->CreateEntity("E")->AddComponent<Recorder>("a");
    w.Frames(2);  // the second frame crosses 0.02 s
    auto seq = Only("a");
    auto start = std::find(seq.begin(), seq.end(), "Start");
    auto fixed = std::find(seq.begin(), seq.end(), "FixedUpdate");
    // Without this check a missing FixedUpdate would pass, since any found Start lies before the
    // end iterator.
    ASSERT_NE(fixed, seq.end());
    EXPECT_LT(start, fixed);
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
    Entity* e = w->CreateEntity("E");
    auto* a = e->AddComponent<Recorder>("a");
    Recorder* b = nullptr;
    // The null test keeps the callback from adding another component in the second frame.
    a->onUpdate = [&](Recorder& self) {
        if (!b) b = self.GetEntity().AddComponent<Recorder>("b");
    };
    w.Frames(1);
    // Awake and OnEnable run as the component is added, even in the middle of Update; Start is
    // left to the next frame.
    EXPECT_EQ(Only("b"), (std::vector<std::string>{"Awake", "OnEnable"}));
    w.Frames(1);
    auto seq = Only("b");
    ASSERT_GE(seq.size(), 4u);
    EXPECT_EQ(seq[2], "Start");
    EXPECT_NE(std::find(seq.begin(), seq.end(), "Update"), seq.end());
}

TEST_F(LifecycleTest, DestroyedDuringUpdateStillRunsThisFrameThenRefNulls) {
    Entity* victim = w->CreateEntity("Victim");
    victim->AddComponent<Recorder>("v");
    // The raw victim pointer dangles after the frame, so the test asks the Ref instead.
    Ref<Entity> ref(victim);
    Entity* killer = w->CreateEntity("Killer");
    auto* k = killer->AddComponent<Recorder>("k");
    // Destroys the victim from another entity's Update, while the frame is still running. A single
    // frame is stepped, so the Ref is still set when it is read here.
    k->onUpdate = [&](Recorder&) { w->Destroy(ref.Get()); };
    w.Frames(1);
    EXPECT_FALSE(ref) << "Ref reads null after the end of the frame";
    EXPECT_EQ(Only("v").back(), "OnDestroy");
}

TEST_F(LifecycleTest, EachHookRunsItsComponentsInEnablingOrder) {
    Entity* e = w->CreateEntity("E");
    auto* a = e->AddComponent<Recorder>("a");
    auto* l = e->AddComponent<LateOnly>();
    e->AddComponent<FixedOnly>();
    auto* b = e->AddComponent<Recorder>("b");
    // Gets Start out of the way, so the frames measured below contain frame hooks alone.
    w->Step(0.02f);
    using Log = std::vector<std::string>;
    // Clears first, so hooks logged between frames, such as an OnEnable, are not part of the
    // result. A copy is returned because the next call clears the log again.
    auto frame = [&] {
        g_log.clear();
        w->Step(0.02f);  // one fixed step
        return g_log;
    };
    EXPECT_EQ(frame(), (Log{"a.FixedUpdate", "f.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                            "l.LateUpdate", "b.LateUpdate"}));
    // Switched off by an earlier component: skipped from then on; switched off and on: last.
    a->onUpdate = [&](Recorder&) {
        b->SetEnabled(false);
        l->SetEnabled(false);
        l->SetEnabled(true);
    };
    EXPECT_EQ(frame(), (Log{"a.FixedUpdate", "f.FixedUpdate", "b.FixedUpdate", "a.Update", "b.OnDisable", "a.LateUpdate",
                            "l.LateUpdate"}));
    // Left in place, the callback would switch b off again in the next frame.
    a->onUpdate = nullptr;
    // b is now enabled later than l, so LateUpdate runs a, l, b, and two frames show that the
    // order holds.
    b->SetEnabled(true);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(frame(), (Log{"a.FixedUpdate", "f.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate",
                                "l.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, HierarchyActivation) {
    Entity* parent = w->CreateEntity("P");
    Entity* child = w->CreateEntity("C", parent);
    child->AddComponent<Recorder>("c");
    w.Frames(1);
    g_log.clear();

    parent->SetActive(false);
    // The parent's switch changes the child's state in the hierarchy but not its own flag.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(Only("c"), (std::vector<std::string>{"OnDisable"}));
    w.Frames(1);
    EXPECT_EQ(Only("c"), (std::vector<std::string>{"OnDisable"})) << "inactive components do not update";

    // With the child's own flag off, switching the parent on is not enough; both must be on before
    // OnEnable runs.
    child->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(child->ActiveInHierarchy());
    child->SetActive(true);
    EXPECT_EQ(Only("c").back(), "OnEnable");
}

TEST_F(LifecycleTest, AChildLeavingItsParentInAHookDoesNotSkipItsSibling) {
    // A hook that detaches its own entity (a trail or rig going to the scene root) must not keep
    // the next sibling from being activated, deactivated or destroyed with the parent.
    struct Case {
        const char* name;
        // Pointer to a Recorder member, so each case chooses the callback that does the detaching.
        std::function<void(Recorder&)> Recorder::*hook;
        std::function<void(Entity&)> act;
        bool parentStartsActive;
        const char* siblingExpects;
    };
    // Removes the entity from its parent's children while the parent is going through them.
    auto detach = [](Recorder& r) { r.GetTransform().SetParent(nullptr); };
    const Case cases[] = {
        {"activation", &Recorder::onAwake, [](Entity& p) { p.SetActive(true); }, false, "OnEnable"},
        {"deactivation", &Recorder::onDisable, [](Entity& p) { p.SetActive(false); }, true, "OnDisable"},
        {"destruction", &Recorder::onDestroy, [&](Entity& p) { w->DestroyImmediate(&p); }, true, "OnDestroy"},
    };
    for (auto& c : cases) {
        g_log.clear();
        Entity* parent = w->CreateEntity("P");
        // The destruction case frees the parent, so the cleanup below needs a Ref to know whether
        // it still exists.
        Ref<Entity> parentRef(parent);
        // Must come before the components are added: in the activation case this holds back Awake
        // until act runs, by which time onAwake is set.
        parent->SetActive(c.parentStartsActive);
        Entity* leaving = w->CreateEntity("Leaving", parent);
        // Created after the leaving child, so it is the next one in line and the one a shifted
        // list would pass over.
        Entity* sibling = w->CreateEntity("Sibling", parent);
        leaving->AddComponent<Recorder>("l")->*c.hook = detach;
        sibling->AddComponent<Recorder>("s");
        c.act(*parent);
        auto seq = Only("s");
        ASSERT_FALSE(seq.empty()) << c.name;
        EXPECT_EQ(seq.back(), c.siblingExpects) << c.name;
        EXPECT_EQ(leaving->GetTransform().Parent(), nullptr) << c.name;
        // No longer a child, so destroying the parent would not take it along. The parent itself
        // goes only if the case has not destroyed it already.
        w->DestroyImmediate(leaving);
        if (parentRef) w->DestroyImmediate(parentRef.Get());
    }
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivation) {
    Entity* e = w->CreateEntity("E");
    e->SetActive(false);
    e->AddComponent<Recorder>("a");
    EXPECT_TRUE(Only("a").empty());
    e->SetActive(true);
    EXPECT_EQ(Only("a"), (std::vector<std::string>{"Awake", "OnEnable"}));
}

TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotEnableOrStart) {
    Entity* e = w->CreateEntity("E");
    // The entity is inactive while the component is added, so it can be disabled before its first
    // activation; otherwise OnEnable would already have run.
    e->SetActive(false);
    auto* a = e->AddComponent<Recorder>("a");
    a->SetEnabled(false);
    e->SetActive(true);
    w.Frames(2);
    EXPECT_EQ(Only("a"), (std::vector<std::string>{"Awake"}));
    a->SetEnabled(true);
    w.Frames(1);
    auto seq = Only("a");
    // Entry 0 is the Awake from before, so OnEnable directly after it shows that enabling does not
    // wake the component a second time.
    EXPECT_EQ(seq[1], "OnEnable");
    EXPECT_EQ(seq[2], "Start");
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenAndTheirRefs) {
    Entity* parent = w->CreateEntity("P");
    Entity* child = w->CreateEntity("C", parent);
    auto* rec = child->AddComponent<Recorder>("c");
    Ref<Recorder> compRef(rec);
    Ref<Entity> childRef(child);
    w->Destroy(parent);
    EXPECT_TRUE(childRef) << "still alive until the end of the frame";
    // The lookup already returns null although the Ref still holds: being marked for destruction
    // hides a component before it is freed.
    EXPECT_EQ(parent->GetComponentInChildren<Recorder>(), nullptr) << "dying components are skipped by lookups";
    w.Frames(1);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(Only("c").back(), "OnDestroy");
}

TEST_F(LifecycleTest, SurvivorsKeptAcrossSingleLoads) {
    // Entities made before any load live in an implicit scene, which a single load replaces.
    std::string dir = test::MakeTempDir("scenes");
    test::WriteFile(dir, "build.json", R"({"type": "BuildSettings", "scenes": ["s.json"]})");
    test::WriteFile(dir, "s.json", R"({"type": "Scene", "entities": [{"name": "Fresh"}]})");
    // A second world, since the fixture's own has no assets directory to load scenes from.
    test::TestWorld tw({.assetsDir = dir});
    Entity* keep = tw->CreateEntity("Keep");
    tw->DontDestroyOnLoad(keep);
    Entity* drop = tw->CreateEntity("Drop");
    Ref<Entity> keepRef(keep), dropRef(drop);
    // Index 0 is the first entry of the build list, s.json. No frame is stepped afterwards, so the
    // dropped entity must be gone when the load returns.
    ASSERT_TRUE(tw->LoadScene(0));
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(dropRef);
    EXPECT_TRUE(keep->ActiveInHierarchy());
}

TEST_F(LifecycleTest, ComponentLookupIncludesInterfacesAndInactiveChildren) {
    // Not a Component, so finding it means asking each component whether it also implements this
    // type.
    struct IThing {
        virtual ~IThing() = default;
    };
    struct Thing : Component, IThing {};
    Entity* root = w->CreateEntity("Root");
    Entity* hidden = w->CreateEntity("Hidden", root);
    hidden->SetActive(false);
    hidden->AddComponent<Thing>();
    EXPECT_EQ(root->GetComponentInChildren<IThing>(), nullptr);
    // Passing true makes the search include inactive entities, which the call above leaves out.
    EXPECT_NE(root->GetComponentInChildren<IThing>(true), nullptr);
    // The search upwards begins at the entity itself and finds the component although the entity
    // is inactive. The cast gives the interface pointer to compare with.
    EXPECT_EQ(hidden->GetComponentInParent<IThing>(), dynamic_cast<IThing*>(hidden->GetComponent<Thing>()));
    // A Ref to the interface must also turn null when the component behind it is destroyed.
    Ref<IThing> ref(hidden->GetComponent<IThing>());
    EXPECT_TRUE(ref);
    w->Destroy(hidden);
    w.Frames(1);
    EXPECT_FALSE(ref);
}
