/*
 * Checks that tweens move a transform over game time and end as promised. Each timed test starts a
 * tween on an entity in a test world, advances it by frames or seconds, and reads the transform,
 * the tween's handle and a completion callback. Between them they cover landing on the target,
 * killing a tween, losing its entity, running while time is stopped, and waiting out a delay.
 */
#include "engine/anim/tween.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

TEST(TweenTest, RotationLandsExactlyOnTheTarget) {
    test::TestWorld world;
    Entity* e = world->CreateEntity("Fighter");
    e->GetTransform().SetEulerAngles({0, 10, 0});
    int completed = 0;
    Tween t = Tween::Rotate(e->GetTransform(), {0, 100, 0}, 1.0f, Ease::Linear);
    t.OnComplete([&] { ++completed; });
    world.Frames(30);
    EXPECT_TRUE(t.IsActive());
    // Half of the way from 10 to 100 degrees is 10 + 45 = 55.
    EXPECT_NEAR(e->GetTransform().EulerAngles().y, 55.0f, 1.0f) << "linear: half way at half time";
    // 70 frames in total, past the 60 of the tween, so the completion count also shows that the
    // callback is not repeated afterwards.
    world.Frames(40);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completed, 1);
    // The components are compared one by one, which is stricter than comparing orientations: a
    // quaternion with all signs flipped is the same rotation but would fail.
    Quat want = Math::Euler(Vec3{0, 100, 0});
    Quat got = e->GetTransform().Rotation();
    EXPECT_FLOAT_EQ(got.w, want.w);
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(TweenTest, EasesStartAndEndOnTheirEnds) {
    // Goes through the reflected members of the enum, so an ease added there is checked without a
    // change to this test.
    for (const auto& m : EnumMembers<Ease>()) {
        Ease e = static_cast<Ease>(m.value);
        EXPECT_NEAR(EaseValue(e, 0), 0.0f, 1e-6f) << m.name;
        EXPECT_NEAR(EaseValue(e, 1), 1.0f, 1e-6f) << m.name;
    }
    EXPECT_LT(EaseValue(Ease::InQuad, 0.5f), 0.5f);
    EXPECT_GT(EaseValue(Ease::OutQuad, 0.5f), 0.5f);
}

TEST(TweenTest, KillStopsWhereItIsOrCompletes) {
    test::TestWorld world;
    Entity* a = world->CreateEntity("A");
    Entity* b = world->CreateEntity("B");
    int completedA = 0, completedB = 0;
    Tween ta = Tween::Rotate(a->GetTransform(), {0, 90, 0}, 1.0f, Ease::Linear);
    ta.OnComplete([&] { ++completedA; });
    Tween tb = Tween::Rotate(b->GetTransform(), {0, 90, 0}, 1.0f, Ease::Linear);
    tb.OnComplete([&] { ++completedB; });
    world.Frames(15);
    // A plain kill leaves the rotation where it is, at 90 * 15 / 60 = 22.5 degrees, and skips the
    // callback. With true, the tween jumps to its target and the callback runs.
    ta.Kill();
    tb.Kill(true);
    float stopped = a->GetTransform().EulerAngles().y;
    world.Frames(60);
    EXPECT_FLOAT_EQ(a->GetTransform().EulerAngles().y, stopped);
    EXPECT_NEAR(stopped, 22.5f, 1.0f);
    EXPECT_EQ(completedA, 0);
    EXPECT_NEAR(b->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(completedB, 1);
    tb.Kill(true);  // a second kill does nothing
    EXPECT_EQ(completedB, 1);
}

TEST(TweenTest, DestroyedTargetEndsTheTween) {
    test::TestWorld world;
    Entity* e = world->CreateEntity("Gone");
    bool completed = false;
    Tween t = Tween::Rotate(e->GetTransform(), {0, 90, 0}, 1.0f);
    t.OnComplete([&] { completed = true; });
    world.Frames(5);
    world->Destroy(e);
    // Runs past the full 1 s that the tween would have taken. Losing the target is not a
    // completion, so the callback stays silent, and the handle can still be asked.
    world.Frames(70);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(completed);
}

TEST(TweenTest, UnscaledTweenRunsWhileTimeIsStopped) {
    test::TestWorld world;
    Entity* scaled = world->CreateEntity("Scaled");
    Entity* unscaled = world->CreateEntity("Unscaled");
    Tween::Rotate(scaled->GetTransform(), {0, 90, 0}, 0.5f);
    Tween::Rotate(unscaled->GetTransform(), {0, 90, 0}, 0.5f).SetUnscaled();
    Time::SetTimeScale(0);
    // 40 frames are 0.667 s of unscaled time, enough for the 0.5 s tween, while scaled time does
    // not advance.
    world.Frames(40);
    // The scale is set through a static call and not on this world, so it is put back before the
    // test goes on.
    Time::SetTimeScale(1);
    EXPECT_NEAR(scaled->GetTransform().EulerAngles().y, 0.0f, 1e-3f);
    EXPECT_NEAR(unscaled->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace

namespace {

TEST(TweenTest, ScaleStartsFromItsFirstValueWaitsItsDelayAndLands) {
    test::TestWorld world;
    Entity* e = world->CreateEntity("Piece");
    e->GetTransform().SetLocalScale({2, 2, 2});
    // The start value is applied at once even though the motion waits 0.25 s, so the piece does
    // not show at its old scale of 2 during the delay. The motion then spans 0.25 s to 0.75 s.
    Tween t = Tween::Scale(e->GetTransform(), Vec3(0), Vec3{1, 2, 3}, 0.5f, Ease::OutBack).SetDelay(0.25f);
    EXPECT_EQ(e->GetTransform().LocalScale(), Vec3(0));  // hidden at once
    world.Seconds(0.2f);
    EXPECT_EQ(e->GetTransform().LocalScale(), Vec3(0));  // still waiting
    // At 0.55 s the tween is 0.3 / 0.5 = 0.6 of the way through, where the ease is already above
    // its end value. The last step reaches 0.85 s, after the end, and the scale must be exactly
    // the target.
    world.Seconds(0.35f);
    EXPECT_GT(e->GetTransform().LocalScale().x, 1.0f);  // the back ease overshoots on the way
    world.Seconds(0.3f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(e->GetTransform().LocalScale(), (Vec3{1, 2, 3}));
}

}  // namespace
