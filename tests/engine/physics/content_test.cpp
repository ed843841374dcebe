/*
 * Checks that physics data read from JSON is accepted or refused with a message naming the file
 * and the place inside it. Component cases go through TemplateError, which wraps one component in
 * a minimal template and builds it, while settings and layer masks are read directly through a
 * ReadContext that gathers errors. Other tests cover setters called from code, which log an error
 * and keep the previous shape, and the shipped physics.json, whose layer names must match those
 * the running engine uses.
 */
#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/content/template.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_settings.h"
#include "physics_test_support.h"

namespace physics_test {

// A component with a layer mask field, as game components have.
class PhysicsLayerProbe : public Component {
public:
    LayerMask mask;
    // The name given here is the JSON key and also the start of the error path, as in "/mask/1"
    // for the second entry of the list.
    void Reflect(Fields& f) override { f("mask", mask); }
};
// Registration lets templates name this type in their "type" field, which the layer cases below
// depend on.
ENGINE_REGISTER_COMPONENT(PhysicsLayerProbe);

namespace {

// Returns an empty string when the component loads and builds, otherwise the error text. Either
// Create or BuildTemplate may refuse it, and callers need not know which. A failure that leaves no
// message gets a substitute text, so it cannot be mistaken for success.
std::string TemplateError(const Json& component) {
    Json doc = {{"type", "Template"}, {"root", {{"name", "Thing"}, {"components", Json::array({component})}}}};
    std::string error;
    auto t = Template::Create("templates/thing.json", doc, &error);
    if (t) {
        auto e = BuildTemplate(*t, &error);
        if (e) return "";
    }
    return error.empty() ? "(failed without a message)" : error;
}

TEST(PhysicsContentTest, BadShapesAndBodiesAreContentErrors) {
    struct Case {
        Json component;
        std::string expected;
    } cases[] = {
        {{{"type", "BoxCollider"}, {"size", {0, 1, 1}}}, "/size: size must be positive"},
        {{{"type", "BoxCollider"}, {"size", {1, -2, 1}}}, "/size: size must be positive"},
        {{{"type", "SphereCollider"}, {"radius", 0}}, "/radius: radius must be positive"},
        {{{"type", "CapsuleCollider"}, {"height", -1}}, "/height: height must be positive"},
        {{{"type", "CapsuleCollider"}, {"direction", 3}}, "/direction: direction must be 0 (x), 1 (y) or 2 (z)"},
        {{{"type", "MeshCollider"}, {"vertices", Json::array()}, {"indices", Json::array()}}, "the mesh has no triangles"},
        {{{"type", "MeshCollider"}}, "the mesh has no triangles"},
        {{{"type", "MeshCollider"}, {"vertices", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {"indices", {0, 1, 5}}}, "index 5 is out of range"},
        {{{"type", "MeshCollider"}, {"shape", "spiral"}, {"size", {1, 1, 1}}}, "unknown mesh shape \"spiral\""},
        {{{"type", "Rigidbody"}, {"mass", 0}}, "/mass: mass must be positive"},
        {{{"type", "Rigidbody"}, {"constraints", {"FreezeRotation", "FreezeWings"}}}, "unknown constraint \"FreezeWings\""},
        {{{"type", "PhysicsLayerProbe"}, {"mask", {"Road", "Lava"}}}, "/mask/1: unknown layer \"Lava\""},
    };
    test::TestWorld w;
    for (auto& c : cases) {
        SCOPED_TRACE(c.component.dump());
        std::string error = TemplateError(c.component);
        EXPECT_NE(error.find("templates/thing.json"), std::string::npos) << error;
        // Searching for a part of the message leaves its remaining wording free to change, while
        // the path and the reason stay fixed.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    // Valid components must pass the same route, or a loader that refused everything would satisfy
    // the table above. The constraints field is given here as a single string, where the table
    // uses a list.
    EXPECT_EQ(TemplateError({{"type", "MeshCollider"}, {"shape", "ramp"}, {"size", {2, 1, 4}}}), "");
    EXPECT_EQ(TemplateError({{"type", "Rigidbody"}, {"mass", 3}, {"isKinematic", true}, {"constraints", "FreezeRotation"}}), "");
    EXPECT_EQ(TemplateError({{"type", "PhysicsLayerProbe"}, {"mask", {"Road", "Player"}}}), "");
}

TEST(PhysicsContentTest, AnUnknownLayerOnAnEntityIsAContentError) {
    test::TestWorld w;
    Json doc = {{"type", "Template"}, {"root", {{"name", "Thing"}, {"layer", "Lava"}}}};
    std::string error;
    auto t = Template::Create("templates/thing.json", doc, &error);
    std::unique_ptr<Entity> e;
    if (t) e = BuildTemplate(*t, &error);
    // The layer may be refused while parsing or while building; the test accepts either, provided
    // no entity results and the message names the layer.
    EXPECT_FALSE(t && e);
    EXPECT_NE(error.find("Lava"), std::string::npos) << error;
}

TEST(PhysicsContentTest, CodeThatPassesBadSizesKeepsTheOldShape) {
    test::TestWorld w;
    std::vector<std::string> errors;
    // The listener holds a reference to the local errors vector, so it has to be removed before
    // the test ends. Echoing to stderr is off meanwhile because these errors are expected, and is
    // switched back on afterwards.
    int token = Log::AddListener([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    Log::SetEchoToStderr(false);
    Entity* e = Make(w.World(), "Box", {0, 0, 0});
    auto* box = AddBox(e, {1, 2, 3});
    box->SetSize({0, 1, 1});
    auto* mesh = e->AddComponent<MeshCollider>();
    EXPECT_FALSE(mesh->SetMesh(std::make_shared<MeshData>()));
    // The mesh collider still has no mesh at this point, so these steps also show that the world
    // can run with one in that state.
    Steps(w, 2);
    Log::SetEchoToStderr(true);
    Log::RemoveListener(token);
    EXPECT_EQ(box->Size(), Vec3(1, 2, 3));
    // Two messages must exist before they are indexed. They are in call order: the box's size
    // first, then the empty mesh.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"Box\": box collider size must be positive"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("the mesh has no triangles"), std::string::npos) << errors[1];
}

TEST(PhysicsContentTest, ShippedSettingsNameTheGamesLayers) {
    test::TestWorld w;
    auto s = Assets::Load<PhysicsSettings>("physics.json");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->layers.size(), 32u);
    for (const char* name : {"Default", "Road", "Player", "Enemy", "UI", "Ignore Raycast"}) {
        EXPECT_GE(s->LayerIndex(name), 0) << name;
        // Compares the index from the file with the one the running engine reports, since masks
        // and collision rules go wrong if the two tables disagree.
        EXPECT_EQ(Layers::NameToLayer(name), s->LayerIndex(name)) << "the core booted the same names";
    }
    EXPECT_EQ(s->LayerIndex("Ignore Raycast"), 2);
    EXPECT_EQ(s->gravity, Vec3(0, -9.81f, 0));
    EXPECT_EQ(Assets::Check("physics/materials/slide.json"), "");
}

TEST(PhysicsContentTest, BadSettingsAreReportedWithTheirPath) {
    struct Case {
        Json doc;
        std::string expected;
    } cases[] = {
        {{{"layers", {"Default", "Road"}}, {"ignore", Json::array({Json::array({"Road", "Lava"})})}}, "/ignore/0: unknown layer \"Lava\""},
        {{{"layers", {"Default"}}, {"ignore", Json::array({Json::array({"Default"})})}}, "/ignore/0: expected a pair of layer names"},
        {{{"layers", Json::array()}, {"gravity", "down"}}, "/gravity"},
        {{{"layers", std::vector<std::string>(33, "L")}}, "/layers: at most 32 layers"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.doc.dump());
        ReadContext ctx("physics.json");
        PhysicsSettings s;
        // Errors collect in the context under the name given to it, and are read afterwards as
        // text. The 33 layers in the last case are one more than a 32-bit mask can hold.
        ReadReflected(c.doc, s, ctx);
        EXPECT_NE(ctx.ErrorText().find(c.expected), std::string::npos) << ctx.ErrorText();
    }
}

TEST(PhysicsContentTest, LayerMasksReadNamesNumbersAndKeywords) {
    test::TestWorld w;
    // A mask may be a list of names, a single name, a keyword or a raw number. A number is taken
    // as the bits themselves, so 64 means bit 6 alone and not layer 64.
    struct Case {
        Json j;
        std::uint32_t expected;
    } cases[] = {
        {Json::array({"Road", "Player"}), Layers::GetMask({"Road", "Player"})},
        {"Road", Layers::GetMask({"Road"})},
        {"Everything", LayerMask::Everything},
        {"Nothing", 0},
        {64, 64},
    };
    for (auto& c : cases) {
        ReadContext ctx("x.json");
        LayerMask m;
        FieldCodec<LayerMask>::Read(c.j, m, ctx);
        EXPECT_FALSE(ctx.Failed()) << ctx.ErrorText();
        EXPECT_EQ(m.value, c.expected) << c.j.dump();
        LayerMask back;
        // Reads back what WriteField produced and compares the bits, so the written form is free
        // to differ from the input, for example names in place of a number.
        FieldCodec<LayerMask>::Read(WriteField(m), back, ctx);
        EXPECT_EQ(back.value, m.value) << "written masks read back";
    }
}

}  // namespace
}  // namespace physics_test
