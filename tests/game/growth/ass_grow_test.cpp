// The growth model: how sizes become grow/thin blend-shape weights and how both remote variants ease
// them there, frame by frame, on the real body mesh.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/growth/ass_grow.h"
#include "game/growth/ass_grow2.h"
#include "support/game_test_world.h"

namespace {

using game::AssGrow2;
using game::AssGrowSettings;
using game::GROW_BLEND_SHAPE;
using game::StateAssGrow;
using game::THIN_BLEND_SHAPE;

// The two values written to the ValueGrowAss save to choose a variant. They also select the curves
// in MakeSettings.
constexpr const char* FIRST = "butt_old";
constexpr const char* SECOND = "butt_new";

// Easy numbers: linear eases in the first variant, a bump of 20 (grow) or 10 (thin) in the middle for
// the second; 0.2 s durations are ten physics steps; sizes 0..40 map to 0..200, -2..0 to 100..0.
std::shared_ptr<AssGrowSettings> MakeSettings(const char* variant) {
    auto s = std::make_shared<AssGrowSettings>();
    // Wrapped in a std::string so that the characters are compared; two `const char*` would
    // compare as addresses.
    if (std::string(variant) == FIRST) {
        s->SetScaleCurveDynamicGrow(engine::AnimationCurve::Linear(0, 0, 1, 1));
        s->SetScaleCurveDynamicThin(engine::AnimationCurve::Linear(0, 0, 1, 1));
    } else {
        // Keys are time, value, in slope and out slope. The bump starts at 0 with slope 40 and is
        // flat at its peak of 20, so at time 0.1 it is worth 2.08 from the rise plus 2.56 from the
        // slope, 4.64 in all. The first-step expectation of the second variant uses that number.
        s->SetScaleCurveDynamicGrow(engine::AnimationCurve({{0, 0, 40, 40}, {0.5f, 20, 0, 0}, {1, 0, -40, -40}}));
        s->SetScaleCurveDynamicThin(engine::AnimationCurve({{0, 0, 20, 20}, {0.5f, 10, 0, 0}, {1, 0, -20, -20}}));
    }
    // A finish curve of 1 throughout puts a lerp on its target at the first step, which makes its
    // use easy to tell from the linear curve.
    s->SetScaleCurveFinishDynamicGrow(engine::AnimationCurve::Constant(0, 1, 1));
    return s;
}

struct Body {
    test::GameTestWorld world;
    std::shared_ptr<AssGrowSettings> settings;
    AssGrow2* grow = nullptr;
    engine::SkinnedMeshRenderer* mesh = nullptr;

    // The variant is saved before the component exists, and BodyFigure goes on before AssGrow2
    // because it supplies the mesh. An entity without BodyFigure has a null Mesh(), as a later
    // test shows.
    explicit Body(const char* variant = FIRST) {
        game::Saves::ValueGrowAss().SetValue(variant);
        settings = MakeSettings(variant);
        auto* e = world->CreateEntity("Model");
        e->AddComponent<engine::BodyFigure>();
        grow = e->AddComponent<AssGrow2>();
        // The body and the component share this record, so a test can change `settings` afterwards
        // and see the effect in the next ease.
        grow->SetSettings(settings);
        mesh = grow->Mesh();
    }
    float Grow() const { return mesh->GetBlendShapeWeight(GROW_BLEND_SHAPE); }
    float Thin() const { return mesh->GetBlendShapeWeight(THIN_BLEND_SHAPE); }
    // Fifteen frames outlast the ten steps of a 0.2 s ease. An ease of 0.4 s would still be
    // running.
    void Settle() { world.Frames(15); }
};

TEST(AssGrowSettingsTest, SizesMapToWeightsAndZeroBoundsGiveZero) {
    AssGrowSettings s;
    // The default mapping gives 200 / 40 = 5 weight per unit of size upward and 100 / 2 = 50 per
    // unit downward.
    EXPECT_FLOAT_EQ(s.GrowWeight(10), 50);
    EXPECT_FLOAT_EQ(s.GrowWeight(40), 200);
    EXPECT_FLOAT_EQ(s.ThinWeight(-2), 100);
    EXPECT_FLOAT_EQ(s.ThinWeight(-1), 50);
    // The bounds are the divisors of the mapping, so zero bounds must yield weight 0 instead of a
    // division by zero.
    s.SetMaxAssSize(0);
    s.SetMinAssSize(0);
    EXPECT_EQ(s.GrowWeight(10), 0);
    EXPECT_EQ(s.ThinWeight(-1), 0);

    AssGrowSettings copy;
    auto second = MakeSettings(SECOND);
    second->SetDurationCorutineGrowUp(0.7f);
    // The copy starts from default settings, so the changed duration and the bump's peak of 20 can
    // be matched only if CopyFrom carries both plain values and curves.
    copy.CopyFrom(*second);
    EXPECT_FLOAT_EQ(copy.DurationCorutineGrowUp(), 0.7f);
    EXPECT_FLOAT_EQ(copy.ScaleCurveDynamicGrow().Evaluate(0.5f), 20);
}

TEST(AssGrow2Test, GrowingEasesAlongEachVariantsRule) {
    struct Case {
        const char* variant;
        float expected[3];  // grow weight after 1, 5 and 10 physics steps toward 50
    };
    // First: lerp by the curve (5 per step). Second: linear ease plus the bump.
    for (Case c : {Case{FIRST, {5, 25, 50}}, Case{SECOND, {5 + 4.64f, 25 + 20, 50}}}) {
        SCOPED_TRACE(c.variant);
        Body body(c.variant);
        body.grow->Switch(10, StateAssGrow::Up);
        EXPECT_EQ(body.Grow(), 0);  // the first step only takes the start weight
        EXPECT_TRUE(body.grow->IsTimerRunning());
        body.world.Frames(1);
        EXPECT_NEAR(body.Grow(), c.expected[0], 0.01f);
        body.world.Frames(4);
        EXPECT_NEAR(body.Grow(), c.expected[1], 0.01f);
        body.world.Frames(5);
        EXPECT_NEAR(body.Grow(), c.expected[2], 0.01f);
        // Ten steps have run by now. The extra three let the timer finish before its state is
        // read.
        body.world.Frames(3);
        EXPECT_FALSE(body.grow->IsTimerRunning());
        EXPECT_NEAR(body.Grow(), 50, 0.01f);  // size 10 -> 50 with the default mapping
        EXPECT_EQ(body.Thin(), 0);
        EXPECT_FLOAT_EQ(body.grow->TargetBlendShapeWeight(), 50);
    }
}

TEST(AssGrow2Test, EachVariantClampsItsWeights) {
    struct Case {
        const char* variant;
        float ceiling;
    };
    // Size 100 maps to 100 * 5 = 500, beyond both ceilings, so the clamp has to act in either
    // variant.
    for (Case c : {Case{FIRST, 350}, Case{SECOND, 400}}) {
        SCOPED_TRACE(c.variant);
        Body body(c.variant);
        body.grow->Switch(100, StateAssGrow::Up);  // 500 by the mapping
        // The highest weight of every frame is kept, since the bump could push the shape over its
        // ceiling midway even when the final weight is right.
        float highest = 0;
        for (int i = 0; i < 15; ++i) {
            body.world.Frames(1);
            highest = std::max(highest, body.Grow());
        }
        EXPECT_FLOAT_EQ(highest, c.ceiling);
        EXPECT_FLOAT_EQ(body.Grow(), c.ceiling);
    }
}

TEST(AssGrow2Test, AnUnchangedSizeSnapsInTheFirstVariantAndBouncesInTheSecond) {
    {
        Body body(FIRST);
        body.grow->Switch(10, StateAssGrow::Up);
        body.grow->Switch(10, StateAssGrow::Up);  // at once, while the first ease runs
        // The first variant sets an unchanged size straight to its weight. After Settle it must
        // still be 50, so the interrupted ease may not pull it back.
        EXPECT_FLOAT_EQ(body.Grow(), 50);
        body.Settle();
        EXPECT_FLOAT_EQ(body.Grow(), 50);
    }
    {
        Body body(SECOND);
        body.grow->Switch(10, StateAssGrow::Up);
        body.Settle();
        body.grow->Switch(10, StateAssGrow::Up);
        // Half a size unit is worth 2.5, hence 50 - 2.5 = 47.5.
        EXPECT_FLOAT_EQ(body.Grow(), 47.5f);  // half a size step down
        body.world.Frames(5);
        // Five of ten steps recover half of the missing 2.5, and the bump is then at its peak:
        // 47.5 + 1.25 + 20 = 68.75.
        EXPECT_NEAR(body.Grow(), 47.5f + 1.25f + 20, 0.01f);  // halfway back, plus the bump
        body.Settle();
        EXPECT_NEAR(body.Grow(), 50, 0.01f);
    }
}

TEST(AssGrow2Test, AnUnchangedNegativeSizeEasesTheThinShapeAgain) {
    Body body(FIRST);
    body.grow->Switch(-1, StateAssGrow::Down);
    body.Settle();
    ASSERT_NEAR(body.Thin(), 50, 0.01f);
    body.grow->Switch(-1, StateAssGrow::Down);
    // Unlike the grow shape, which snaps for a repeated size, the thin shape restarts from 0 and
    // eases up to 50 again.
    EXPECT_EQ(body.Thin(), 0);
    body.world.Frames(5);
    EXPECT_NEAR(body.Thin(), 25, 0.01f);
    body.Settle();
    EXPECT_NEAR(body.Thin(), 50, 0.01f);
}

TEST(AssGrow2Test, NormalToThinKeepsOrEasesTheGrowShapeByVariant) {
    struct Case {
        const char* variant;
        float growAfter;
        float growHalfway;
    };
    // Second variant: the bump is negated while shrinking, and the grow shape follows it to 0.
    for (Case c : {Case{FIRST, 20, 20}, Case{SECOND, 0, 0}}) {
        SCOPED_TRACE(c.variant);
        Body body(c.variant);
        body.grow->Switch(4, StateAssGrow::Up);
        body.Settle();
        ASSERT_NEAR(body.Grow(), 20, 0.01f);
        body.grow->Switch(-1, StateAssGrow::Down);
        EXPECT_EQ(body.Thin(), 0);
        body.world.Frames(5);
        EXPECT_NEAR(body.Grow(), c.growHalfway, 0.01f);
        // Both variants are halfway to 50 here. The second also subtracts the bump's peak of 10
        // and shows 15.
        EXPECT_NEAR(body.Thin(), std::string(c.variant) == FIRST ? 25 : 25 - 10, 0.01f);
        body.Settle();
        EXPECT_NEAR(body.Thin(), 50, 0.01f);
        EXPECT_NEAR(body.Grow(), c.growAfter, 0.01f);
    }
}

TEST(AssGrow2Test, ThinToNormalDropsTheGrowShapeAndEasesTheThinShapeBack) {
    Body body(FIRST);
    body.grow->Switch(-1, StateAssGrow::Down);
    body.Settle();
    // Set by hand on the mesh so that there is a grow weight to drop; size -1 alone would leave
    // nothing to observe.
    body.mesh->SetBlendShapeWeight(GROW_BLEND_SHAPE, 30);
    body.grow->Switch(0, StateAssGrow::Up);
    // The grow shape falls to 0 within the call, while the thin shape still holds its full weight
    // and needs the ten steps to reach 0.
    EXPECT_EQ(body.Grow(), 0);
    EXPECT_FLOAT_EQ(body.Thin(), 50);
    body.world.Frames(5);
    EXPECT_NEAR(body.Thin(), 25, 0.01f);
    body.Settle();
    EXPECT_NEAR(body.Thin(), 0, 0.01f);
}

TEST(AssGrow2Test, AFirstZeroAfterStartCountsAsComingBackFromThin) {
    Body body(FIRST);
    body.mesh->SetBlendShapeWeight(GROW_BLEND_SHAPE, 30);
    body.mesh->SetBlendShapeWeight(THIN_BLEND_SHAPE, 40);
    // Going from -3 to 0 takes the same path as leaving a thin size. The hand-set grow weight is
    // dropped at once and the thin weight eases from 40 through 20 to 0.
    body.grow->Switch(0, StateAssGrow::Up);  // the old size is -3 after start
    EXPECT_EQ(body.Grow(), 0);
    body.world.Frames(5);
    EXPECT_NEAR(body.Thin(), 20, 0.01f);
    body.Settle();
    EXPECT_NEAR(body.Thin(), 0, 0.01f);
}

TEST(AssGrow2Test, AZeroDurationSetsNothingAfterItsFirstStep) {
    Body body(SECOND);
    body.settings->SetDurationCorutineGrowUp(0);
    body.grow->Switch(10, StateAssGrow::Up);
    // With no duration the timer ends inside Switch, so no later frame moves the shape towards its
    // target.
    EXPECT_FALSE(body.grow->IsTimerRunning());
    body.Settle();
    EXPECT_EQ(body.Grow(), 0);  // nothing was set before the timer: the shape stays
    body.grow->Switch(10, StateAssGrow::Up);
    body.Settle();
    // The repeated size puts the shape half a step below 50 before the timer starts. With no ease
    // to bring it back, it stays at 47.5.
    EXPECT_FLOAT_EQ(body.Grow(), 47.5f);  // the unchanged-size drop set just before it
}

TEST(AssGrow2Test, TheFinishCurveReplacesTheGrowingCurveForGood) {
    Body body(FIRST);
    // Called once for the whole test. The second Switch below must still use the finish curve
    // without another call.
    body.grow->ReplaceFinishCurveGrow();
    body.grow->Switch(10, StateAssGrow::Up);
    body.world.Frames(1);
    EXPECT_FLOAT_EQ(body.Grow(), 50);  // the finish curve is 1 throughout
    // A variant change rewrites the shared record; the body keeps the finish curve, with new values.
    auto other = MakeSettings(FIRST);
    other->SetScaleCurveFinishDynamicGrow(engine::AnimationCurve::Constant(0, 1, 0.5f));
    body.settings->CopyFrom(*other);
    body.grow->Switch(20, StateAssGrow::Up);
    body.world.Frames(1);
    // The new curve is 0.5 throughout, so one step goes halfway from 50 to the 100 of size 20. A
    // body that kept the old values would already show 100.
    EXPECT_FLOAT_EQ(body.Grow(), 75);
}

TEST(AssGrow2Test, ASharedRecordChangeReachesTheNextTimer) {
    Body body(FIRST);
    // The record is changed after the component received it. At 0.4 s the ease takes twenty steps,
    // so ten frames reach 25 and the timer is still running.
    body.settings->SetDurationCorutineGrowUp(0.4f);
    body.grow->Switch(10, StateAssGrow::Up);
    body.world.Frames(10);
    EXPECT_NEAR(body.Grow(), 25, 0.01f);
    EXPECT_TRUE(body.grow->IsTimerRunning());
}

TEST(AssGrow2Test, FightBounceAndUpgradeBounceEaseBackFromHalfAStepBelow) {
    Body body(SECOND);
    // No Switch came first: a fight sets the start weight from the size it is given, so the shape
    // jumps from 0 to 47.5 and leaves the growth state at None.
    body.grow->SwitchFight(10);
    EXPECT_FLOAT_EQ(body.Grow(), 47.5f);
    EXPECT_EQ(body.grow->GetStateAssGrow(), StateAssGrow::None);
    body.Settle();
    EXPECT_NEAR(body.Grow(), 50, 0.01f);
    // The upgrade bounce takes no size and works from the one already shown, with the same 2.5
    // drop.
    body.grow->BounceAss();
    EXPECT_FLOAT_EQ(body.Grow(), 47.5f);
    body.Settle();
    EXPECT_NEAR(body.Grow(), 50, 0.01f);
}

TEST(AssGrow2Test, SwitchedOffItIgnoresSizesButFightsStillShow) {
    Body body(FIRST);
    // The flag stops Switch, but SwitchFight does not depend on it and still eases the shape to
    // 50.
    body.grow->SetIsBlendShape(false);
    body.grow->Switch(10, StateAssGrow::Up);
    body.Settle();
    EXPECT_EQ(body.Grow(), 0);
    body.grow->SwitchFight(10);
    body.Settle();
    EXPECT_NEAR(body.Grow(), 50, 0.01f);
}

TEST(AssGrow2Test, WithoutARecordOrMeshNothingHappens) {
    test::GameTestWorld world;
    auto* e = world->CreateEntity("Bare");
    auto* grow = e->AddComponent<AssGrow2>();
    // The first call has neither a record nor a mesh. After SetSettings the mesh alone is absent,
    // so both early exits are exercised.
    grow->Switch(10, StateAssGrow::Up);
    grow->SetSettings(MakeSettings(FIRST));
    grow->Switch(5, StateAssGrow::Up);
    grow->BounceAss();
    world.Frames(3);
    EXPECT_EQ(grow->Mesh(), nullptr);
    EXPECT_FALSE(grow->IsTimerRunning());
}

TEST(AssGrowTest, OlderComponentEasesShapeZeroToAFifthOfAHundred) {
    test::GameTestWorld world;
    auto* e = world->CreateEntity("Old");
    e->AddComponent<engine::BodyFigure>();
    auto* grow = e->AddComponent<game::AssGrow>();
    auto* mesh = e->GetComponent<engine::BodyFigure>()->Body();
    ASSERT_TRUE(mesh);
    auto shape = [&] { return mesh->GetBlendShapeWeight(game::AssGrow::INDEX_BLEND_SHAPE); };

    grow->SetAssSize(9);
    // Sizes are clamped to 0..5 and each unit is worth 20, so 9 becomes 5 and ends at 100, and 2
    // ends at 40.
    grow->UpdateAss();
    EXPECT_EQ(grow->AssSize(), 5);  // clamped to 0..5
    world.Seconds(0.25f);
    // The bounds are wide on purpose of the check: midway through the ease the shape needs only to
    // be clearly between its ends.
    EXPECT_GT(shape(), 30);
    EXPECT_LT(shape(), 70);
    world.Seconds(0.3f);
    EXPECT_FLOAT_EQ(shape(), 100);
    EXPECT_FALSE(grow->IsRunning());

    grow->SetAssSize(2);
    grow->UpdateAss();
    world.Seconds(0.6f);
    EXPECT_FLOAT_EQ(shape(), 40);
    EXPECT_EQ(grow->AssSizeOld(), 2);
    // Two earlier sizes are kept: the one last applied, 2, and the one before it, 5.
    EXPECT_EQ(grow->AssSizeOldLong(), 5);

    grow->SetAssSize(0);
    grow->UpdateAss();  // from 2: eased
    EXPECT_TRUE(grow->IsRunning());
    world.Seconds(0.6f);
    grow->SetAssSize(-4);
    // -4 is clamped to 0, which equals the size already shown, so there is nothing to ease and the
    // weight is set inside the call.
    grow->UpdateAss();  // 0 after 0: no duration, set at once
    EXPECT_FALSE(grow->IsRunning());
    EXPECT_EQ(shape(), 0);
}

}  // namespace
