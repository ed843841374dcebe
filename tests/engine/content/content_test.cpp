/*
 * Checks how JSON files become records, templates and scenes, and what happens when they are
 * wrong. The fixture writes a small assets folder and opens a world on it; tests load or
 * instantiate from there, and extra files are written just before use. Reflected types name the
 * fields a file may set, nested templates are merged and references resolved before components
 * wake. Asynchronous requests complete only when the world is stepped, so those tests check once
 * before the frame and again after it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/content/addressables.h"
#include "engine/content/assets.h"
#include "engine/content/json_text.h"
#include "engine/content/record.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// Only Angry has a value of its own: Calm is 0 and Hungry follows on as 6. The gap between 0 and 5
// serves the test for numbers that belong to no member.
ENGINE_ENUM(Mood, Calm, Angry = 5, Hungry)

struct Tuning : Record {
    int lives = 3;
    float speed = 1;
    Mood mood = Mood::Calm;
    std::vector<Vec3> points;
    AnimationCurve curve;
    Gradient gradient;
    Color tint;
    // The names given here are the keys a file may use, and any other key is reported as an
    // unknown field. A key that is absent leaves the member's initial value in place.
    void Reflect(Fields& f) override {
        f("lives", lives)("speed", speed)("mood", mood)("points", points)("curve", curve)("gradient", gradient)(
            "tint", tint);
    }
};
// Registers the type under the name that files give in "type"; a name that is not registered is an
// error.
ENGINE_REGISTER_RECORD(Tuning);

// Covers the kinds of link a component can hold: an entity, another component, a shared record and
// a shared template. Its Awake notes whether peer was already resolved, which is how tests see
// that references come first. That flag is not reflected, so a file cannot set it.
struct Wiring : Component {
    int power = 1;
    Ref<Entity> target;
    Ref<Wiring> peer;
    std::shared_ptr<const Tuning> tuning;
    std::shared_ptr<const Template> spawn;
    bool awakeSawPeer = false;
    void Reflect(Fields& f) override { f("power", power)("target", target)("peer", peer)("tuning", tuning)("spawn", spawn); }
    void Awake() override { awakeSawPeer = bool(peer); }
};
ENGINE_REGISTER_COMPONENT(Wiring);

// Gives each test its own folder and a world opened on it. The files are written before the world
// is made, so settings, scenes and templates are all there when it starts.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::MakeTempDir("content");
        test::WriteFile(dir, "build.json", R"({"type": "BuildSettings", "scenes": ["scenes/a.json"]})");
        // A layer's number is its place in this list, so Road is layer 8; the empty names keep the
        // places between.
        test::WriteFile(dir, "physics.json", R"({"type": "PhysicsSettings", "layers": ["Default", "", "", "", "", "UI", "", "", "Road"]})");
        test::WriteFile(dir, "scenes/a.json", R"({"type": "Scene", "entities": [{"name": "Root"}]})");
        // Leaves out speed on purpose, so that its default can be checked, and begins with a
        // comment to show that the parser accepts one.
        test::WriteFile(dir, "tuning.json", R"(// comments are fine
            {"type": "Tuning", "lives": 5, "mood": "Hungry", "points": [[1,2,3]],
             "curve": {"keys": [[0, 0, 0, 0], [1, 10, 0, 0]]}, "tint": "#FF000080",
             "gradient": {"colorKeys": [{"color": [0,0,0], "time": 0}, {"color": [1,1,1], "time": 1}]}})");
        // The nested template: a root with one Wiring of power 2 and a child named Tip. The other
        // templates change these values, so a test can tell the original from a patched copy.
        test::WriteFile(dir, "leaf.json", R"({"type": "Template", "root": {"name": "Leaf", "layer": "Road",
            "components": [{"type": "Wiring", "power": 2}], "children": [{"name": "Tip"}]}})");
        // Nests leaf.json under Branch, raises its power to 7 and switches its Tip off. The
        // reference paths start below the root, so Tree itself is not named in them, and "#Wiring"
        // picks a component on the entity found.
        test::WriteFile(dir, "tree.json", R"({"type": "Template", "root": {"name": "Tree",
            "components": [{"type": "Wiring", "target": {"ref": "Branch/Leaf/Tip"}, "peer": {"ref": "Branch/Leaf#Wiring"},
                            "tuning": {"asset": "tuning.json"}, "spawn": {"asset": "leaf.json"}}],
            "children": [{"name": "Branch", "transform": {"position": [0, 1, 0], "scale": 2},
                          "children": [{"template": "leaf.json", "components": [{"type": "Wiring", "power": 7}],
                                        "overrides": {"Tip": {"active": false}}}]}]}})");
        world = std::make_unique<test::TestWorld>(test::TestWorldOptions{.assetsDir = dir});
    }
    void TearDown() override { world.reset(); }

    // Writes the text and returns the checker's error for that file, or an empty string when the
    // content is good.
    std::string Check(const std::string& file, const std::string& text) { return test::WriteAndCheck(dir, file, text); }

    std::string dir;
    std::unique_ptr<test::TestWorld> world;
};
}  // namespace

TEST_F(ContentTest, RecordsLoadOnceWithEveryFieldKind) {
    auto t = Assets::Load<Tuning>("tuning.json");
    ASSERT_TRUE(t);
    EXPECT_EQ(t, Assets::Load<Tuning>("tuning.json")) << "shared";
    EXPECT_EQ(t->lives, 5);
    EXPECT_EQ(t->speed, 1) << "absent fields keep their defaults";
    EXPECT_EQ(t->mood, Mood::Hungry);
    EXPECT_EQ(t->points.at(0), Vec3(1, 2, 3));
    // A key lists time, value, incoming and outgoing tangent. With flat tangents the curve from 0
    // to 10 is symmetrical and passes 5 at the middle.
    EXPECT_NEAR(t->curve.Evaluate(0.5f), 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(t->curve.Evaluate(-3), 0) << "clamped at the ends";
    EXPECT_FLOAT_EQ(t->curve.Evaluate(9), 10);
    EXPECT_NEAR(t->gradient.Evaluate(0.25f).r, 0.25f, 1e-4f);
    // The last two hex digits are the alpha: 0x80 is 128 of 255.
    EXPECT_NEAR(t->tint.a, 128.0f / 255.0f, 1e-4f);
    EXPECT_EQ(EnumName(Mood::Angry), "Angry");
    EXPECT_EQ(static_cast<int>(*EnumFromName<Mood>("Hungry")), 6);
}

TEST_F(ContentTest, CurvesAreCubicHermite) {
    AnimationCurve c({{0, 0, 0, 2}, {1, 1, 2, 0}});
    float s = 0.5f;
    // The Hermite sum for keys one second apart: the outgoing tangent of the first key, the value
    // of the second, and its incoming tangent. The first key's value is 0, so its term is left
    // out.
    float expected = (s * s * s - 2 * s * s + s) * 2 + (-2 * s * s * s + 3 * s * s) + (s * s * s - s * s) * 2;
    EXPECT_NEAR(c.Evaluate(0.5f), expected, 1e-5f);
    // A NaN time (a 0/0 upstream) must not read past the keys.
    AnimationCurve rising({{0, 3, 0, 0}, {1, 5, 0, 0}});
    // Every ordered comparison with NaN is false, so a search for the next key could run off the
    // end. The first key's value is the agreed answer.
    EXPECT_FLOAT_EQ(rising.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3);
}

TEST_F(ContentTest, TemplatesNestOverrideAndResolveReferencesBeforeAwake) {
    auto t = Assets::LoadTemplate("tree.json");
    ASSERT_TRUE(t);
    // The quarter turn is about the vertical axis, so Branch at (0, 1, 0) stays straight above the
    // root and Leaf ends at (5, 1, 0).
    Entity* tree = Instantiate(*t, {5, 0, 0}, Math::Euler(0, 90, 0));
    ASSERT_TRUE(tree);
    auto* w = tree->GetComponent<Wiring>();
    Entity* leaf = &tree->GetTransform().Find("Branch/Leaf")->GetEntity();
    EXPECT_EQ(w->target.Get(), &leaf->GetTransform().Find("Tip")->GetEntity());
    EXPECT_EQ(w->peer.Get(), leaf->GetComponent<Wiring>());
    EXPECT_TRUE(w->awakeSawPeer);
    EXPECT_EQ(leaf->GetComponent<Wiring>()->power, 7) << "merged into the nested root's component";
    EXPECT_EQ(leaf->GetComponents<Wiring>().size(), 1u);
    EXPECT_EQ(leaf->Layer(), Layers::NameToLayer("Road"));
    EXPECT_FALSE(w->target->ActiveSelf()) << "override applied";
    EXPECT_EQ(w->tuning->lives, 5);
    EXPECT_EQ(w->spawn->RootName(), "Leaf");
    EXPECT_NEAR(leaf->GetTransform().Position().x, 5, 1e-4f);
    EXPECT_NEAR(leaf->GetTransform().Position().y, 1, 1e-4f);
    // The scale of 2 is set on Branch and reaches the leaf through its parent.
    EXPECT_NEAR(leaf->GetTransform().LossyScale().x, 2, 1e-4f);
}

// The tree that validated a template is handed to its first build: every instance, that first one
// and the nested use included, must still be a tree of its own with its references inside it.
TEST_F(ContentTest, EveryInstanceIsATreeOfItsOwnTheFirstIncluded) {
    auto tree = Assets::LoadTemplate("tree.json");
    ASSERT_TRUE(tree);
    Entity* first = Instantiate(*tree);
    Entity* second = Instantiate(*tree);
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    // Changed before the checks, so a component shared between the two trees would show 99 in the
    // second one as well.
    first->GetComponent<Wiring>()->power = 99;
    for (Entity* e : {first, second}) {
        Entity* leaf = &e->GetTransform().Find("Branch/Leaf")->GetEntity();
        auto* w = e->GetComponent<Wiring>();
        // Both trees hold the same names, so the reference is compared with the leaf found in this
        // very tree; one that points into the other tree would fail.
        EXPECT_EQ(w->peer.Get(), leaf->GetComponent<Wiring>()) << "a reference into its own tree";
        EXPECT_EQ(w->target.Get(), &leaf->GetTransform().Find("Tip")->GetEntity());
        EXPECT_EQ(leaf->GetComponent<Wiring>()->power, 7);
        EXPECT_TRUE(w->awakeSawPeer);
    }
    EXPECT_EQ(second->GetComponent<Wiring>()->power, 1) << "instances share nothing";
    // The nested template's first tree went into the tree above, patched there: its own instances
    // have none of that.
    auto leafTemplate = Assets::LoadTemplate("leaf.json");
    ASSERT_TRUE(leafTemplate);
    for (int i = 0; i < 2; ++i) {
        // Two rounds, because the first build may take the tree kept from validation while the
        // second must make a new one.
        Entity* leaf = Instantiate(*leafTemplate);
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->GetComponent<Wiring>()->power, 2);
        EXPECT_TRUE(leaf->GetTransform().Find("Tip")->GetEntity().ActiveSelf());
        EXPECT_EQ(leaf->GetTransform().Parent(), nullptr);
    }
}

TEST_F(ContentTest, ANodeKeepsTwoComponentsOfOneTypeAndANestedRootMergesOnlyItsOwn) {
    test::WriteFile(dir, "pair.json", R"({"type": "Template", "root": {"name": "Pair",
        "components": [{"type": "Wiring", "power": 2}, {"type": "Wiring", "power": 3}],
        "children": [{"template": "leaf.json", "components": [{"type": "Wiring", "power": 7}, {"type": "Wiring", "power": 8}]}]}})");
    auto t = Assets::LoadTemplate("pair.json");
    ASSERT_TRUE(t);
    Entity* pair = Instantiate(*t);
    ASSERT_TRUE(pair);
    auto own = pair->GetComponents<Wiring>();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0]->power, 2);
    EXPECT_EQ(own[1]->power, 3);
    // The nested root brings one Wiring of power 2. The first one listed on the node merges into
    // it and gives 7; the second finds no further partner and becomes a new component. The node
    // has no name of its own, so the child is found under the template's name.
    auto nested = pair->GetTransform().Find("Leaf")->GetEntity().GetComponents<Wiring>();
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0]->power, 7) << "merged into the nested root's component";
    EXPECT_EQ(nested[1]->power, 8) << "added beside it";
}

TEST_F(ContentTest, BadContentGivesOneClearErrorNamingFileAndPath) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each text goes into bad.json and must give an error containing the expected part: file, JSON
    // pointer to the exact place, and message. The file name matters to the template that contains
    // itself, because it refers to bad.json. Mood 3 falls between Calm at 0 and Angry at 5, so it
    // matches no member.
    const Case cases[] = {
        {R"({"type": "Template", "root": {"components": [{"type": "Nope"}]}})",
         "bad.json: /root/components/0/type: unknown component type \"Nope\""},
        {R"({"type": "Template", "root": {"components": [{"type": "Wiring", "powr": 1}]}})",
         "bad.json: /root/components/0/powr: unknown field"},
        {R"({"type": "Template", "root": {"components": [{"type": "Wiring", "power": "high"}]}})",
         "bad.json: /root/components/0/power: expected an integer, got a string"},
        {R"({"type": "Template", "root": {"components": [{"type": "Wiring", "target": {"ref": "Missing"}}]}})",
         "bad.json: /root/components/0/target: dangling reference \"Missing\""},
        {R"({"type": "Template", "root": {"layer": "Lava"}})", "bad.json: /root/layer: unknown layer \"Lava\""},
        {R"({"type": "Tuning", "mood": "Sleepy"})", "bad.json: /mood: unknown member \"Sleepy\" (one of Calm, Angry, Hungry)"},
        {R"({"type": "Tuning", "mood": 3})", "bad.json: /mood: no member has the value 3"},
        {R"({"type": "Tuning", "lives": 1,})", "bad.json: malformed JSON"},
        {R"({"type": "Unheard"})", "bad.json: /type: unknown record type \"Unheard\""},
        {R"({"type": "Template", "root": {"template": "bad.json"}})", "contains itself"},
        {R"({"type": "Template", "root": {"template": "leaf.json", "overrides": {"Tip": {"template": "leaf.json"}}}})",
         "bad.json: /root/overrides/Tip/template: unknown field"},
        {R"({"type": "Template", "root": {"components": [{"type": "Wiring", "tuning": {"asset": "../etc/passwd"}}]}})",
         "not a path inside the assets folder"},
    };
    for (auto& c : cases) {
        std::string error = Check("bad.json", c.text);
        // A search for the expected part is enough, since some cases give only a piece of the
        // message.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "content: " << c.text << "\nerror: " << error;
    }
    // The counterpart to the table: a record that sets no field at all is valid.
    EXPECT_EQ(Check("good.json", R"({"type": "Tuning"})"), "");
}

// Every walk over a document recurses; 100 000 levels would overflow the stack of the game and the
// checker alike.
TEST_F(ContentTest, DeepNestingIsOneErrorNamingWhereItStarts) {
    const int n = 100000;
    std::string children, arrays, objects;
    // Builds the nesting as text, with an empty object in the middle and as many closing brackets
    // as opening ones. The document is well formed, so depth is the only thing to complain about.
    for (int i = 0; i < n; ++i) children += R"({"name": "x", "children": [)";
    children += "{}";
    for (int i = 0; i < n; ++i) children += "]}";
    const std::string tree = R"({"type": "Template", "root": )" + children + "}";
    const std::string field = R"({"type": "Tuning", "points": )" + std::string(n, '[') + std::string(n, ']') + "}";
    // The key holds both characters that a JSON pointer has to escape: a slash becomes ~1 and a
    // tilde ~0, so it appears as a~1b~0 in the error.
    const std::string member = R"({"type": "Tuning", "a/b~": )" + std::string(n, '[') + std::string(n, ']') + "}";

    std::string error = Check("deep.json", tree);
    // A result of 0 from rfind with start 0 means that the error begins with this text. Only the
    // start and the last 19 characters, the length of ": nested too deeply", are compared, because
    // the pointer between them is long.
    EXPECT_EQ(error.rfind("deep.json: /root/children/0/children/0/", 0), 0u) << error.substr(0, 200);
    EXPECT_EQ(error.substr(error.size() - 19), ": nested too deeply") << error.substr(error.size() - 100);
    EXPECT_EQ(Instantiate("deep.json"), nullptr);

    std::string pointer = "deep.json: /points";
    // The root object is the first level and the points array the second, so an array with k times
    // "/0" after points is on level k + 2. With kMaxJsonDepth - 1 of them it is the first one past
    // the limit.
    for (int i = 0; i < kMaxJsonDepth - 1; ++i) pointer += "/0";
    EXPECT_EQ(Check("deep.json", field), pointer + ": nested too deeply");
    EXPECT_EQ(Check("deep.json", member).rfind("deep.json: /a~1b~0/0/0/", 0), 0u);

    // Right at the limit it is the content's own business again.
    const std::string atLimit = R"({"type": "Tuning", "points": )" + std::string(kMaxJsonDepth - 1, '[') +
                                std::string(kMaxJsonDepth - 1, ']') + "}";
    // One bracket fewer than the smallest failing depth. The error changes but does not vanish,
    // since nested arrays are still no list of points.
    error = Check("deep.json", atLimit);
    EXPECT_EQ(error.find("nested too deeply"), std::string::npos) << error;
    EXPECT_NE(error.find("deep.json: /points"), std::string::npos) << error;
}

TEST_F(ContentTest, InstantiatingBadContentFailsWithoutCrashing) {
    test::WriteFile(dir, "broken.json", R"({"type": "Template", "root": {"components": [{"type": "Nope"}]}})");
    EXPECT_EQ(Assets::LoadTemplate("broken.json"), nullptr);
    EXPECT_EQ(Instantiate("broken.json"), nullptr);
}

TEST_F(ContentTest, AsyncLoadsAndInstancesCompleteOnLaterFramesInOrder) {
    std::vector<std::string> order;
    // The requests are made in the order load, instance, missing file, and the callbacks must come
    // in that order too. They write to a local vector, which has to outlive the frame below.
    auto load = Addressables::LoadTemplateAsync("leaf.json");
    load->completed = [&](TemplateLoad&) { order.push_back("load"); };
    auto inst = Addressables::InstantiateAsync("tree.json", {1, 2, 3}, Quat{1, 0, 0, 0});
    inst->completed = [&](InstanceRequest&) { order.push_back("instance"); };
    auto bad = Addressables::InstantiateAsync("missing.json", {}, Quat{1, 0, 0, 0});
    EXPECT_FALSE(load->IsDone()) << "nothing completes inside the request";
    world->Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"load", "instance"}));
    ASSERT_TRUE(inst->result);
    EXPECT_EQ(inst->result->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(bad->status, AsyncStatus::Failed);
    // The failed request made no entity, so only the tree counts as live.
    EXPECT_EQ(Addressables::LiveInstanceCount(), 1);

    Entity* stranger = (*world)->CreateEntity("Stranger");
    EXPECT_FALSE(Addressables::ReleaseInstance(stranger)) << "not ours: left alone";
    // The weak reference is taken before the release, so that the end of the entity can be seen:
    // after the next frame it turns false instead of pointing at something gone.
    Ref<Entity> instRef = inst->result;
    EXPECT_TRUE(Addressables::ReleaseInstance(instRef.Get()));
    world->Frames(1);
    EXPECT_FALSE(instRef);
    EXPECT_TRUE(stranger->IsAlive());
    Addressables::Release(load);
    // Releasing drops the template from the request object, while the object itself stays valid
    // for whoever still holds it.
    EXPECT_FALSE(load->result);
}

TEST_F(ContentTest, ALoadedTemplateIsInstantiatedAtOnce) {
    auto load = Addressables::LoadTemplateAsync("tree.json");
    // A request whose load has not finished does not wait for it: it comes back already failed,
    // with an error text. After the frame the same call succeeds on the spot, with no further
    // frame needed.
    auto early = Addressables::InstantiateLoaded(*load, {}, Quat{1, 0, 0, 0});
    EXPECT_EQ(early->status, AsyncStatus::Failed) << "not loaded yet";
    EXPECT_FALSE(early->error.empty());
    world->Frames(1);
    auto now = Addressables::InstantiateLoaded(*load, {0, 4, 0}, Quat{1, 0, 0, 0});
    ASSERT_EQ(now->status, AsyncStatus::Succeeded);
    ASSERT_TRUE(now->result);
    EXPECT_EQ(now->result->GetTransform().Position(), Vec3(0, 4, 0));
    EXPECT_TRUE(now->result->GetComponent<Wiring>()->awakeSawPeer) << "references resolved as for a later instance";
    EXPECT_EQ(Addressables::LiveInstanceCount(), 1);
    EXPECT_TRUE(Addressables::ReleaseInstance(now->result.Get())) << "released like any instance made here";
    Addressables::Release(load);
    // Once released, the load holds no template, so it fails here just as it did before loading.
    EXPECT_EQ(Addressables::InstantiateLoaded(*load, {}, Quat{1, 0, 0, 0})->status, AsyncStatus::Failed);
}

// Asks for a scene from its Update, as a pressed button does.
struct SceneSwitcher : Component {
    std::shared_ptr<AsyncOperation> op;
    void Update() override {
        // Update runs again every frame, so the stored operation also serves as the mark that the
        // request was already made.
        if (!op) op = World::Get().LoadSceneAsync("b");
    }
};
ENGINE_REGISTER_COMPONENT(SceneSwitcher);

TEST_F(ContentTest, ASceneAskedForDuringAFrameIsInPlaceAtItsEnd) {
    test::WriteFile(dir, "scenes/b.json", R"({"type": "Scene", "entities": [{"name": "B"}]})");
    (*world)->SetBuildList({"scenes/a.json", "scenes/b.json"});
    ASSERT_TRUE((*world)->LoadScene(0));
    // Loading the new scene removes the old one's entities, so the component that asks is kept
    // outside the scenes; otherwise its operation could not be read after the switch.
    Entity* keeper = (*world)->CreateEntity("Switcher");
    (*world)->DontDestroyOnLoad(keeper);
    auto& switcher = *keeper->AddComponent<SceneSwitcher>();
    // One frame covers both steps: Update makes the request, and the load is carried out before
    // that same frame ends.
    world->Frames(1);
    ASSERT_TRUE(switcher.op);
    EXPECT_TRUE(switcher.op->isDone) << "the next frame already draws the new scene";
    EXPECT_EQ((*world)->GetActiveScene()->Name(), "b");
    EXPECT_NE((*world)->Find("B"), nullptr);
}

TEST_F(ContentTest, AFailedSingleLoadKeepsTheLoadedScene) {
    test::WriteFile(dir, "scenes/broken.json", R"({"type": "Scene", "entities": [{"components": [{"type": "Nope"}]}]})");
    (*world)->SetBuildList({"scenes/a.json", "scenes/broken.json"});
    ASSERT_TRUE((*world)->LoadScene(0));
    Ref<Entity> root((*world)->Find("Root"));
    ASSERT_TRUE(root);
    // The direct and the asynchronous load are both tried on the same broken scene. Either would
    // lose Root if the old scene were dropped before the new one had proved good.
    EXPECT_FALSE((*world)->LoadScene(1));
    auto op = (*world)->LoadSceneAsync(1);
    world->Frames(2);
    EXPECT_TRUE(op->failed);
    EXPECT_TRUE(root) << "bad content loses nothing";
    ASSERT_EQ((*world)->LoadedScenes().size(), 1u);
    EXPECT_EQ((*world)->GetActiveScene()->Name(), "a");
    EXPECT_TRUE(root->ActiveInHierarchy());
}

TEST_F(ContentTest, ALoadReleasedBeforeItCompletesHoldsNothing) {
    auto load = Addressables::LoadTemplateAsync("leaf.json");
    bool called = false;
    load->completed = [&](TemplateLoad&) { called = true; };
    // This instance depends on the load rather than on a file name, so releasing the load makes it
    // fail too and no entity is created.
    auto inst = Addressables::InstantiateAsync(load, {}, Quat{1, 0, 0, 0});
    Addressables::Release(load);
    world->Frames(1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FALSE(load->result) << "a released load keeps no template";
    EXPECT_EQ(load->status, AsyncStatus::Failed);
    EXPECT_TRUE(called) << "the requester still hears the outcome";
    EXPECT_EQ(inst->status, AsyncStatus::Failed);
    EXPECT_EQ(Addressables::LiveInstanceCount(), 0);
}

struct Survivor : Component {
    // Moves its own entity to the persistent scene while the scene is still waking its roots, so
    // the list of roots changes in the middle of that walk.
    void Awake() override { World::Get().DontDestroyOnLoad(&GetEntity()); }
};
ENGINE_REGISTER_COMPONENT(Survivor);

TEST_F(ContentTest, ARootLeavingTheSceneInItsAwakeDoesNotSkipTheNextRoot) {
    test::WriteFile(dir, "scenes/c.json", R"({"type": "Scene", "entities": [
        {"name": "Keeper", "components": [{"type": "Survivor"}]}, {"name": "Next", "components": [{"type": "Wiring"}]}]})");
    (*world)->SetBuildList({"scenes/c.json"});
    ASSERT_TRUE((*world)->LoadScene(0));
    // Keeper comes first in the file. When it leaves, Next moves up into its place, and a walk
    // that simply went on to the following index would pass over it and leave it inactive.
    Entity* next = (*world)->Find("Next");
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->ActiveInHierarchy());
    EXPECT_EQ((*world)->Find("Keeper")->GetScene(), &(*world)->PersistentScene());
}

TEST_F(ContentTest, ScenesLoadAsyncSingleAndAdditiveAndUnload) {
    test::WriteFile(dir, "scenes/b.json", R"({"type": "Scene", "entities": [{"name": "B",
        "components": [{"type": "Wiring", "peer": {"ref": "B2#Wiring"}}]}, {"name": "B2", "components": [{"type": "Wiring"}]}]})");
    (*world)->SetBuildList({"scenes/a.json", "scenes/b.json"});
    world->Frames(1);
    // The request only queues the load: the callback has not run and no scene is present until the
    // world is stepped.
    auto op = (*world)->LoadSceneAsync(0);
    bool done = false;
    op->OnCompleted([&](AsyncOperation&) { done = true; });
    EXPECT_FALSE(done);
    EXPECT_EQ((*world)->LoadedScenes().size(), 0u);
    world->Frames(1);
    EXPECT_TRUE(done) << "completes at the end of the next frame";
    EXPECT_EQ((*world)->LoadedScenes().size(), 1u);
    // Additive mode leaves scene a loaded, and a also stays the active scene. New scenes go to the
    // end of the list.
    auto additive = (*world)->LoadSceneAsync("b", LoadSceneMode::Additive);
    world->Frames(2);
    ASSERT_TRUE(additive->isDone);
    auto scenes = (*world)->LoadedScenes();
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]->Name(), "a");
    EXPECT_EQ(scenes[1]->Name(), "b");
    EXPECT_EQ((*world)->GetActiveScene()->Name(), "a");
    Entity* b = (*world)->Find("B");
    ASSERT_TRUE(b);
    // B refers to B2, which comes later in the file, so its peer can be seen in Awake only if all
    // roots are built first.
    EXPECT_TRUE(b->GetComponent<Wiring>()->awakeSawPeer) << "every root of a scene is in place before Awake";
    (*world)->UnloadSceneAsync("b");
    world->Frames(2);
    EXPECT_EQ((*world)->LoadedScenes().size(), 1u);
    EXPECT_EQ((*world)->Find("B"), nullptr);

    // A name outside the build list still returns an operation. The failure is reported on it
    // after stepping, and the loaded scene stays.
    auto missing = (*world)->LoadSceneAsync("nowhere");
    world->Frames(2);
    EXPECT_TRUE(missing->failed);
    EXPECT_EQ((*world)->LoadedScenes().size(), 1u) << "a failed load changes nothing";
}
