// What content reaches by name or by kind: handlers checked against their target when a template is
// built, kinds created from their names, a template root read without building the template.
#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/handlers.h"
#include "engine/content/json.h"
#include "engine/content/kind_field.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// A screen's logic with two operations a control may name.
struct Screen : Component {
    // Counters rather than flags, so a test can tell which component answered and how often.
    int played = 0, closed = 0;
    void Play() { ++played; }
    void Close() { ++closed; }
};
ENGINE_REGISTER_COMPONENT(Screen);
// Names registered here are listed back in sorted order: "Close, Play", although Play is given
// first.
ENGINE_REGISTER_HANDLERS(Screen, {"Play", &Screen::Play}, {"Close", &Screen::Close});

// A derived screen answers its base's names and its own.
struct StoreScreen : Screen {
    int bought = 0;
};
ENGINE_REGISTER_COMPONENT(StoreScreen);
// Only the new name is registered. Play and Close reach a StoreScreen through its base, and a
// lambda taking the derived type serves as well as a member function.
ENGINE_REGISTER_HANDLERS(StoreScreen, {"Buy", [](StoreScreen& s) { ++s.bought; }});

// A control that names an operation of a target entity, checked when its template is built.
struct Control : Component {
    Ref<Entity> target;
    std::string message;
    void Reflect(Fields& f) override { f("_target", target)("_message", message); }
    // Without a target the message is checked against the control's own entity, so "Buy" passes
    // when a StoreScreen sits beside the control. The field name passed first becomes the end of
    // the path in the error.
    void CheckContent(ContentCheck& check) const override {
        check.Handler("_message", target ? *target.Get() : GetEntity(), message);
    }
};
ENGINE_REGISTER_COMPONENT(Control);

// Kinds authored by name in a list, as sequence steps are.
struct Step {
    using KindRegistry = Kinds<Step>;
    // Steps are owned and deleted through pointers to this base, so the destructor must be
    // virtual.
    virtual ~Step() = default;
    // The base reads no fields, so a kind that does not override this, such as Blink, has every
    // authored field except its type reported as unknown.
    virtual void Reflect(Fields&) {}
};
struct Wait : Step {
    float seconds = 0;
    void Reflect(Fields& f) override { f("_time", seconds); }
};
struct Blink : Step {};
ENGINE_REGISTER_KIND(Step, Wait);
ENGINE_REGISTER_KIND(Step, Blink);

struct Script : Component {
    std::vector<std::unique_ptr<Step>> steps;
    void Reflect(Fields& f) override { f("_steps", steps); }
};
ENGINE_REGISTER_COMPONENT(Script);

// Kinds created with arguments, as movement states are.
struct Mover {
    using KindRegistry = Kinds<Mover, int>;
    // This parameter matches the int in Kinds<Mover, int>, which is what Create takes after the
    // name.
    explicit Mover(int s) : speed(s) {}
    virtual ~Mover() = default;
    int speed;
};
struct Runner : Mover {
    using Mover::Mover;
};
struct Crawler : Mover {
    // Halving makes the two ways of construction distinguishable: 4 passed straight in would give
    // speed 2.
    explicit Crawler(int s) : Mover(s / 2) {}
};
ENGINE_REGISTER_KIND(Mover, Runner);
// The factory replaces plain construction: Create("Crawler", 4) passes 8 to the constructor, which
// halves it to 4.
ENGINE_REGISTER_KIND_WITH(Mover, Crawler, [](int s) { return std::make_unique<Crawler>(s * 2); });
using MoverKinds = Kinds<Mover, int>;

class MechanismsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory comes first because the world is given it as its assets directory.
        dir = test::MakeTempDir("mechanisms");
        world = std::make_unique<test::TestWorld>(test::TestWorldOptions{.assetsDir = dir});
    }
    // Returns the error text, empty when the content passes. The file stays in the directory, so
    // later checks can nest it and LoadTemplate can open it.
    std::string Check(const std::string& file, const std::string& text) { return test::WriteAndCheck(dir, file, text); }
    std::string dir;
    std::unique_ptr<test::TestWorld> world;
};

}  // namespace

TEST_F(MechanismsTest, HandlersAnswerByNameOnEveryActiveComponentThatHasThem) {
    Entity* e = (*world)->CreateEntity("Panel");
    auto* screen = e->AddComponent<Screen>();
    // Both components sit on one entity, so a single Send has two possible receivers.
    auto* store = e->AddComponent<StoreScreen>();
    EXPECT_TRUE(Handlers::Send(*e, "Play"));
    EXPECT_EQ(screen->played, 1);
    EXPECT_EQ(store->played, 1) << "a derived type answers its base's names";
    EXPECT_TRUE(Handlers::Send(*e, "Buy"));
    EXPECT_EQ(store->bought, 1);
    // False means that no component had the name; nothing is thrown.
    EXPECT_FALSE(Handlers::Send(*e, "Ply"));
    store->SetEnabled(false);
    Handlers::Send(*e, "Close");
    EXPECT_EQ(store->closed, 0) << "a disabled component does not answer";
    // The store is disabled by now, yet "Buy" is still listed: names do not depend on being
    // enabled. Names shared by both components appear once.
    EXPECT_EQ(Handlers::NamesOn(*e), (std::vector<std::string>{"Buy", "Close", "Play"}));
    EXPECT_EQ(Handlers::NamesOf(*screen), (std::vector<std::string>{"Close", "Play"}));
}

TEST_F(MechanismsTest, ANameWithoutAHandlerOnItsTargetFailsTheTemplateWithFilePathAndKnownNames) {
    // The root "Start" holds a Screen only. Button targets it through the ref "/", while Self has
    // no target and relies on its own StoreScreen.
    const char* panel = R"({"type": "Template", "root": {"name": "Start", "components": [{"type": "Screen"}],
        "children": [{"name": "Button", "components": [{"type": "Control", "_target": {"ref": "/"}, "_message": %s}]},
                     {"name": "Self", "components": [{"type": "StoreScreen"}, {"type": "Control", "_message": "Buy"}]}]}})";
    // The message must bring its own JSON quotes, since it replaces the bare %s. The panel text is
    // the format string, so another percent sign in it would be read as a conversion, and a result
    // past 1023 characters would be cut.
    auto with = [&](const std::string& message) {
        char text[1024];
        std::snprintf(text, sizeof text, panel, message.c_str());
        return std::string(text);
    };
    EXPECT_EQ(Check("panels/good.json", with("\"Play\"")), "");
    struct Case {
        const char* message;
        const char* expected;
    };
    // Path indexes count from zero: children/0 is Button and components/0 its Control. An empty
    // message is looked up like any other name and is not taken as "no message".
    const Case cases[] = {
        {"\"Plya\"", "panels/bad.json: /root/children/0/components/0/_message: message \"Plya\" has no handler on "
                     "\"Start\" (it answers: Close, Play)"},
        {"\"\"", "message \"\" has no handler"},
    };
    for (const Case& c : cases) {
        std::string error = Check("panels/bad.json", with(c.message));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }

    // A scene holding such a control fails to load the same way, and so does a target with no handlers.
    std::string error = Check("scenes/s.json", R"({"type": "Scene", "entities": [{"name": "Empty"},
        {"name": "B", "components": [{"type": "Control", "_target": {"ref": "Empty"}, "_message": "Play"}]}]})");
    // The index 1 is B, which holds the control; the entity quoted in the message is the target,
    // not the holder.
    EXPECT_NE(error.find("scenes/s.json: /entities/1/components/0/_message: message \"Play\" has no handler on "
                         "\"Empty\" (it answers none)"),
              std::string::npos)
        << error;

    // An override that renames the message is checked where it was written.
    Check("panels/good.json", with("\"Play\""));
    // The override is keyed by the child's name and gives just the message, so the reported path
    // runs through overrides/Button in the outer file.
    error = Check("panels/outer.json", R"({"type": "Template", "root": {"template": "panels/good.json",
        "overrides": {"Button": {"components": [{"type": "Control", "_message": "Pley"}]}}}})");
    EXPECT_NE(error.find("panels/outer.json: /root/overrides/Button/components/0/_message: message \"Pley\""),
              std::string::npos)
        << error;
}

TEST_F(MechanismsTest, KindsAreAuthoredByNameAndCreatedWithTheirArguments) {
    // The result is not examined here; the call is needed to put the file where LoadTemplate finds
    // it.
    Check("script.json", R"({"type": "Template", "root": {"components": [{"type": "Script",
        "_steps": [{"type": "Wait", "_time": 0.5}, {"type": "Blink"}]}]}})");
    auto t = Assets::LoadTemplate("script.json");
    ASSERT_TRUE(t);
    Entity* e = Instantiate(*t);
    auto& steps = e->GetComponent<Script>()->steps;
    ASSERT_EQ(steps.size(), 2u);
    // The reference cast throws if the first step is of another kind, so a wrong order in the list
    // fails the test too.
    EXPECT_FLOAT_EQ(dynamic_cast<Wait&>(*steps[0]).seconds, 0.5f);
    EXPECT_NE(dynamic_cast<Blink*>(steps[1].get()), nullptr);
    EXPECT_EQ(Kinds<Step>::NameOf(*steps[0]), "Wait");
    // Writing puts the kind's name back under "type" beside its fields. 0.5 is exact in a float,
    // so comparing with the JSON number is reliable.
    Json written = WriteField(steps[0]);
    EXPECT_EQ(written, (Json{{"type", "Wait"}, {"_time", 0.5}}));

    // Two mistakes in one list: the unknown kind at index 0 must not stop the check of the step at
    // index 1, as both messages are expected in one text.
    std::string error = Check("bad.json", R"({"type": "Template", "root": {"components": [{"type": "Script",
        "_steps": [{"type": "Wiat"}, {"type": "Blink", "_time": 1}]}]}})");
    EXPECT_NE(error.find("/_steps/0/type: unknown type \"Wiat\" (known: "), std::string::npos) << error;
    EXPECT_NE(error.find("/_steps/1/_time: unknown field"), std::string::npos) << error;

    EXPECT_EQ(MoverKinds::Create("Runner", 4)->speed, 4);
    EXPECT_EQ(MoverKinds::Create("Crawler", 4)->speed, 4) << "its own factory doubled, its constructor halved";
    // An unknown name gives null, so a caller has to test the result before using it.
    EXPECT_EQ(MoverKinds::Create("Walker", 4), nullptr);
}

TEST_F(MechanismsTest, TemplateRootIsReadAsBuildingWouldMakeItWithoutItsChildren) {
    Check("base.json", R"({"type": "Template", "root": {"name": "Base",
        "components": [{"type": "Control", "_message": "Play", "_target": {"ref": "Child"}}, {"type": "Screen"}],
        "children": [{"name": "Child", "components": [{"type": "Screen"}]}]}})");
    // The derived root repeats Control with only a new message; the base's target and Screen are
    // not mentioned again.
    Check("derived.json", R"({"type": "Template", "root": {"template": "base.json", "name": "Derived",
        "components": [{"type": "Control", "_message": "Close"}]}})");
    auto t = Assets::LoadTemplate("derived.json");
    ASSERT_TRUE(t);
    std::string message;
    // Starts as true, so a false afterwards proves that the callback ran and found no target.
    bool targetSet = true;
    // The component is handed over only as a callback argument, so the values needed later are
    // copied out.
    EXPECT_TRUE(ReadRootComponent<Control>(*t, [&](const Control& c) {
        message = c.message;
        targetSet = bool(c.target);
    }));
    EXPECT_EQ(message, "Close") << "the nesting template's value wins, as when building";
    EXPECT_FALSE(targetSet) << "references are left unset";
    auto root = BuildTemplateRoot(*t);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "Derived");
    // The base template does have a child, so zero shows it was left out.
    EXPECT_EQ(root->GetTransform().ChildCount(), 0u);
    // The root has no Script, so the read reports false.
    EXPECT_FALSE(ReadRootComponent<Script>(*t, [](const Script&) {}));
}
