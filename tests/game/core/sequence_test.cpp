// Sequences: steps in order, restart on re-enabling, and the fades' timing.
#include <gtest/gtest.h>

#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/core/flow/sequence.h"
#include "game/core/saves/saves.h"
#include "support/game_test_world.h"

namespace game {
namespace {

// Builds an entity whose sequence comes from JSON text and lets tests watch its effect on the
// marker child, the canvas group or the image.
class SequenceTest : public ::testing::Test {
protected:
    // Saved values are reached through static calls, so they are reloaded before each test to keep
    // one test's writes, such as the consent, from deciding the next. The world member already
    // exists at this point.
    void SetUp() override { Saves::Reload(); }

    // A sequence holder with a group, an image and a marker child, the steps given as JSON.
    engine::Entity* Make(const std::string& steps, bool active = true) {
        // The steps are spliced in as raw text, so they must form a complete JSON array. The
        // image's red, green and blue differ from each other so that a fade that disturbs them can
        // be noticed.
        std::string doc = R"({ "type": "Template", "root": { "name": "Seq", "active": )" +
                          std::string(active ? "true" : "false") + R"(,
            "components": [ { "type": "RectTransform" }, { "type": "CanvasGroup" },
                            { "type": "Image", "color": [0.2, 0.4, 0.6, 1] },
                            { "type": "BaseSequence", "_sequences": )" + steps + R"( } ],
            "children": [ { "name": "Marker", "active": false } ] } })";
        std::string error;
        tmpl = engine::Template::Create("test/seq.json", engine::Json::parse(doc), &error);
        EXPECT_TRUE(tmpl) << error;
        return tmpl ? engine::Instantiate(*tmpl) : nullptr;
    }
    // The result of Find is dereferenced unchecked, so the entity must come from a Make that
    // succeeded.
    engine::Entity* Marker(engine::Entity* e) { return &e->GetTransform().Find("Marker")->GetEntity(); }

    test::GameTestWorld world;
    std::shared_ptr<engine::Template> tmpl;
};

// The checks at 0.4 s and 0.6 s straddle the 0.5 s wait, so the marker may switch on only after
// the first step has ended.
TEST_F(SequenceTest, StepsRunInOrderEachToItsEnd) {
    engine::Entity* e = Make(R"([ { "type": "WaitForSecondFloat", "_time": 0.5 },
        { "type": "SetActiveObject", "_objects": [ { "ref": "Marker" } ], "_setActive": true } ])");
    ASSERT_NE(e, nullptr);
    world.Seconds(0.4f);
    EXPECT_FALSE(Marker(e)->ActiveSelf()) << "still waiting";
    world.Seconds(0.2f);
    EXPECT_TRUE(Marker(e)->ActiveSelf());
}

// A wait that merely resumed would end at 0.7 + 0.7 = 1.4 s, past its 1 s, and show the marker too
// early. Started afresh it stands at 0.7 s at the first check and 1.1 s at the second. No frame
// runs between switching off and on, so the restart cannot depend on a frame seeing the entity
// inactive.
TEST_F(SequenceTest, ReEnablingStartsAgainFromTheFirstStep) {
    engine::Entity* e = Make(R"([ { "type": "WaitForSecond", "_time": 1 },
        { "type": "SetActiveObject", "_objects": [ { "ref": "Marker" } ], "_setActive": true } ])");
    world.Seconds(0.7f);
    e->SetActive(false);
    e->SetActive(true);
    world.Seconds(0.7f);
    EXPECT_FALSE(Marker(e)->ActiveSelf()) << "the wait began again";
    world.Seconds(0.4f);
    EXPECT_TRUE(Marker(e)->ActiveSelf());
}

TEST_F(SequenceTest, FadeEasesFromStartToEndOverItsTime) {
    // The reference "/" names the entity that holds the sequence, which also carries the canvas
    // group.
    engine::Entity* e = Make(R"([ { "type": "FadeAlphaCanvasGroup", "_canvasGroups": { "ref": "/" },
                                   "_start": 1, "_end": 0, "_time": 1 } ])");
    auto* group = e->GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    world.Seconds(0.5f);
    // Half way the value is about 0.5, with room for a frame or two of offset; after 1.1 s the end
    // must be hit exactly, not just approached.
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    world.Seconds(0.6f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

// There is no duration to divide the elapsed time by here, yet the end value must still be
// written, and only to the alpha.
TEST_F(SequenceTest, ZeroTimeFadeReachesItsEndAfterOneFrame) {
    engine::Entity* e = Make(R"([ { "type": "FadeAlphaUiImage", "_image": { "ref": "/" }, "_start": 1, "_end": 0.25, "_time": 0 } ])");
    world.Frames(1);
    engine::Color c = e->GetComponent<engine::Image>()->color;
    EXPECT_FLOAT_EQ(c.a, 0.25f);
    EXPECT_FLOAT_EQ(c.r, 0.2f) << "the colour is kept";
    EXPECT_FLOAT_EQ(c.b, 0.6f);
}

// Ten frames without consent must not let the sequence through. Once the value is stored, three
// frames leave room for the step to notice it and for the next step to run.
TEST_F(SequenceTest, PrivacyStepWaitsForTheConsent) {
    engine::Entity* e = Make(R"([ { "type": "ShowPrivacyPolicy" },
        { "type": "SetActiveObject", "_objects": [ { "ref": "Marker" } ], "_setActive": true } ])");
    world.Frames(10);
    EXPECT_FALSE(Marker(e)->ActiveSelf());
    Saves::PrivacyPolicy().SetValue(1);
    world.Frames(3);
    EXPECT_TRUE(Marker(e)->ActiveSelf());
}

// Both bad steps must be reported in one pass, each with its index in the path, so loading may not
// stop at the first error. The expected text includes the start of the list of known kinds, so a
// kind listed ahead of WaitOneFrame changes this check.
TEST_F(SequenceTest, UnknownStepKindsAreContentErrors) {
    std::string error;
    auto t = engine::Template::Create("test/bad.json", engine::Json::parse(R"({ "type": "Template", "root": {
        "name": "Seq", "components": [ { "type": "BaseSequence", "_sequences": [ { "type": "Teleport" }, { "_time": 1 } ] } ] } })"),
                                      &error);
    EXPECT_FALSE(t);
    EXPECT_NE(error.find("/_sequences/0/type: unknown type \"Teleport\" (known: WaitOneFrame, "), std::string::npos) << error;
    EXPECT_NE(error.find("/_sequences/1: needs its \"type\""), std::string::npos) << error;
}

}  // namespace
}  // namespace game
