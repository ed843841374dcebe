/*
 * Checks the rotation and interpolation helpers, then the transform hierarchy built on them.
 * Entities are parented, moved, turned and scaled, and their world placement is compared with
 * values worked out by hand. The last tests attach an observer and count its notices: a change
 * that can affect the placement gives one notice, and no more follow until the placement has been
 * read again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// Compares each component within an absolute tolerance, since sines and cosines seldom give exact
// zeros and ones.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerConventions) {
    // Heading 90 faces +x; a positive x angle tips forward down; a positive z angle turns right up.
    ExpectNear(Math::Euler(0, 90, 0) * Math::Forward, {1, 0, 0});
    EXPECT_LT((Math::Euler(30, 0, 0) * Math::Forward).y, 0);
    EXPECT_GT((Math::Euler(0, 0, 30) * Math::Right).y, 0);
    struct Case {
        Vec3 e;
    };
    for (Case c : {Case{{10, 20, 30}}, Case{{350, 5, 270}}, Case{{0, 180, 0}}, Case{{45, 300, 10}}}) {
        Vec3 back = Math::EulerAngles(Math::Euler(c.e));
        Quat q1 = Math::Euler(c.e), q2 = Math::Euler(back);
        // Different angle triples can describe the same rotation, so the round trip compares
        // rotations and not the numbers.
        EXPECT_LT(Math::Angle(q1, q2), 1e-2f) << c.e.x << "," << c.e.y << "," << c.e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
    }
    ExpectNear(Math::LookRotation({1, 0, 0}) * Math::Forward, {1, 0, 0});
}

TEST(Math, Helpers) {
    // Equal ends would divide by zero; the answer is 0 instead.
    EXPECT_FLOAT_EQ(Math::InverseLerp(2, 2, 5), 0);
    // Wraps upwards into the range: -1 + 3 = 2.
    EXPECT_FLOAT_EQ(Math::Repeat(-1, 3), 2);
    // Runs up to 3 and then back down by the remaining 1, giving 2.
    EXPECT_FLOAT_EQ(Math::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0, 10, 3), 3);
    // Stops at the target instead of overshooting to 12.
    EXPECT_FLOAT_EQ(Math::MoveTowards(9, 10, 3), 10);
    // The factor 2 is clamped to 1.
    EXPECT_FLOAT_EQ(Math::Lerp(0, 10, 2), 10);
    // Takes the short way through 360, so +20 and not -340.
    EXPECT_FLOAT_EQ(Math::DeltaAngle(350, 10), 20);
}

TEST(Transform, HierarchyAndReparenting) {
    test::TestWorld w({.bootContent = false});
    Entity* parent = w->CreateEntity("P");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    Entity* child = w->CreateEntity("C", parent);
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // The parent's heading of 90 turns the child's local +z into world +x: 10 + 1 = 11.
    ExpectNear(child->GetTransform().Position(), {11, 0, 0});
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});

    // Keeping world placement.
    child->GetTransform().SetParent(nullptr, true);
    ExpectNear(child->GetTransform().Position(), {11, 0, 0});
    EXPECT_EQ(child->GetTransform().Parent(), nullptr);
    // Not keeping it: the local placement is taken as is under the new parent.
    child->GetTransform().SetParent(&parent->GetTransform(), false);
    ExpectNear(child->GetTransform().LocalPosition(), {11, 0, 0});
    // The same heading turns local +x into world -z, so (11, 0, 0) becomes (0, 0, -11) and the
    // parent's position adds 10 on x.
    ExpectNear(child->GetTransform().Position(), {10, 0, -11});
    EXPECT_EQ(parent->GetTransform().Find("C"), &child->GetTransform());
    EXPECT_EQ(child->Path(), "P/C");

    // A parent cannot become its own descendant's child.
    parent->GetTransform().SetParent(&child->GetTransform());
    // The call is refused and leaves the parent at the root; accepting it would close a loop in
    // the hierarchy.
    EXPECT_EQ(parent->GetTransform().Parent(), nullptr);

    // Deactivating through the new parent works after the move.
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
}

TEST(Transform, WorldMatrixFollowsParentMoves) {
    test::TestWorld w({.bootContent = false});
    Entity* a = w->CreateEntity("A");
    Entity* b = w->CreateEntity("B", a);
    Entity* c = w->CreateEntity("C", b);
    c->GetTransform().SetLocalPosition({1, 0, 0});
    // Reading before the ancestors change matters: a result kept from here would be stale below.
    ExpectNear(c->GetTransform().Position(), {1, 0, 0});
    a->GetTransform().SetLocalScale({2, 2, 2});
    a->GetTransform().SetPosition({0, 5, 0});
    // The grandparent's scale doubles the local 1 to 2, and its position then adds 5 on y.
    ExpectNear(c->GetTransform().Position(), {2, 5, 0});
    ExpectNear(c->GetTransform().InverseTransformPoint({2, 5, 0}), {0, 0, 0});
}

namespace {
// Counts notices, and reads the placement as a watcher must when it handles one.
struct Watcher : TransformObserver {
    int notices = 0;
    void TransformChanged(Transform&) override { ++notices; }
    // The read is what makes the next change give a notice again; the matrix itself is not needed.
    void Handle(Transform& t) { (void)t.LocalToWorld(); }
};
}  // namespace

TEST(Transform, WatchersHearEveryChangeThatCanMoveTheirPlacement) {
    test::TestWorld tw;
    Entity* root = tw->CreateEntity("Root");
    Entity* mid = tw->CreateEntity("Mid", root);
    Entity* leaf = tw->CreateEntity("Leaf", mid);
    Entity* other = tw->CreateEntity("Other");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool heard;
    };
    // The cases share one scene and run in this order, so some lean on earlier ones: setting the
    // same layer again is silent only because the case before it set layer 5.
    const Case cases[] = {
        {"own move", [&] { leaf->GetTransform().SetLocalPosition({1, 0, 0}); }, true},
        {"grandparent turns", [&] { root->GetTransform().SetLocalEulerAngles({0, 30, 0}); }, true},
        {"parent scales", [&] { mid->GetTransform().SetLocalScale({2, 2, 2}); }, true},
        {"reparented keeping the world placement", [&] { leaf->GetTransform().SetParent(&other->GetTransform()); }, true},
        {"back under its old parent", [&] { leaf->GetTransform().SetParent(&mid->GetTransform(), false); }, true},
        {"own layer", [&] { leaf->SetLayer(5); }, true},
        {"the same layer again", [&] { leaf->SetLayer(5); }, false},
        {"parent's layer", [&] { mid->SetLayer(3); }, false},
        {"an unrelated entity moves", [&] { other->GetTransform().SetLocalPosition({0, 4, 0}); }, false},
    };
    Watcher w;
    leaf->GetTransform().AddObserver(w);
    for (const Case& c : cases) {
        w.notices = 0;
        c.change();
        // Only whether a notice came is checked, not how many one change gives.
        EXPECT_EQ(w.notices > 0, c.heard) << c.what;
        // Without this read the next case would stay silent, because its notice would still count
        // as given.
        w.Handle(leaf->GetTransform());
    }
    // The watcher is a local that dies before the world, so it must be taken off the transform
    // first.
    leaf->GetTransform().RemoveObserver(w);
    w.notices = 0;
    root->GetTransform().SetLocalPosition({0, 0, 9});
    EXPECT_EQ(w.notices, 0) << "a removed watcher hears nothing";
}

TEST(Transform, OneNoticeUntilThePlacementIsReadAgain) {
    test::TestWorld tw;
    Entity* parent = tw->CreateEntity("Parent");
    Entity* child = tw->CreateEntity("Child", parent);
    Watcher w;
    child->GetTransform().AddObserver(w);
    parent->GetTransform().SetLocalPosition({1, 0, 0});
    child->GetTransform().SetLocalPosition({0, 1, 0});
    parent->GetTransform().SetLocalPosition({2, 0, 0});
    // Parent and child moves count alike here: three changes, one notice.
    EXPECT_EQ(w.notices, 1) << "the changes before a read share one notice";
    // Someone else reading the parent alone leaves the child dirty: still no second notice due.
    (void)parent->GetTransform().Position();
    parent->GetTransform().SetLocalPosition({3, 0, 0});
    EXPECT_EQ(w.notices, 1);
    w.Handle(child->GetTransform());
    // The latest parent position plus the child's own offset: (3, 0, 0) + (0, 1, 0).
    ExpectNear(child->GetTransform().Position(), {3, 1, 0});
    parent->GetTransform().SetLocalPosition({4, 0, 0});
    EXPECT_EQ(w.notices, 2) << "after the read the next change is heard";
    child->GetTransform().RemoveObserver(w);
}
