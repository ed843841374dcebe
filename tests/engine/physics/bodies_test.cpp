/*
 * Checks how rigid bodies fall, rest, sleep, take forces, follow kinematic moves, react to
 * materials and gain or lose colliders. Scenes are built in a fresh TestWorld with the shared
 * helpers, advanced by Steps in fixed steps of 0.02 s, and read back through transforms and
 * Rigidbody getters. Many thresholds are worked out from that step length and from gravity of
 * 9.81, so changing either means recalculating them. Tests with a table of cases build a new world
 * per case, so no body carries state from one case to the next.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/component.h"
#include "engine/physics/physics.h"
#include "physics_test_support.h"

namespace physics_test {
namespace {

TEST(RigidbodyTest, FallingBoxLandsOnBoxAndRests) {
    test::TestWorld w;
    StaticBox(w.World(), "Ground", {0, 0, 0}, {10, 1, 10});
    Entity* box = Make(w.World(), "Box", {0, 5, 0});
    AddBox(box, {1, 1, 1});
    Rigidbody* rb = AddBody(box);
    Steps(w, 10);
    EXPECT_LT(box->GetTransform().Position().y, 5.0f) << "it falls";
    Steps(w, 190);
    Vec3 p = box->GetTransform().Position();
    // The ground's top face is at 0.5 and the box's half height is 0.5, so its centre settles at
    // 1.0. The 200 steps so far are 4 s, far more than the fall of 4 units needs.
    EXPECT_NEAR(p.y, 1.0f, 0.03f) << "rests on the ground's top face";
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
    EXPECT_LT(Math::Angle(box->GetTransform().Rotation(), Quat{1, 0, 0, 0}), 0.5f);
    // Coming to rest and falling asleep are separate: the body gets another 3 s of stillness
    // before sleep is expected, and going to sleep must not shift it.
    Steps(w, 150);
    EXPECT_TRUE(rb->IsSleeping()) << "a resting body goes to sleep";
    EXPECT_NEAR(box->GetTransform().Position().y, p.y, 1e-3f);
}

TEST(RigidbodyTest, KinematicBodyMovesOnlyByPhysicsMovesAtTheNextStep) {
    test::TestWorld w;
    Entity* e = Make(w.World(), "Kinematic", {0, 2, 0});
    AddBox(e, {1, 1, 1});
    Rigidbody* rb = AddBody(e, 1, /*kinematic*/ true);
    Steps(w, 20);
    EXPECT_EQ(e->GetTransform().Position(), Vec3(0, 2, 0)) << "gravity does not move a kinematic body";

    // Both moves are queued and applied together by the next step, which is why Position still
    // reads the old place just below.
    rb->MovePosition({1, 2, 0});
    rb->MoveRotation(Math::Euler(0, 90, 0));
    EXPECT_EQ(rb->Position(), Vec3(0, 2, 0)) << "the move waits for the step";
    Steps(w, 1);
    EXPECT_NEAR(glm::distance(e->GetTransform().Position(), Vec3(1, 2, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(Math::Angle(e->GetTransform().Rotation(), Math::Euler(0, 90, 0)), 0.0f, 0.01f);
    // The step derives a velocity from the distance moved: 1 unit in 0.02 s is 50 per second. With
    // no new move queued, the following step brings it back to zero.
    EXPECT_NEAR(rb->Velocity().x, 1.0f / 0.02f, 0.01f) << "velocity of the move";
    Steps(w, 1);
    EXPECT_NEAR(glm::length(rb->Velocity()), 0.0f, 1e-4f);

    rb->SetVelocity({5, 0, 0});
    Steps(w, 5);
    EXPECT_NEAR(e->GetTransform().Position().x, 1.0f, 1e-5f) << "velocity does not move a kinematic body";
}

TEST(RigidbodyTest, FrozenAxesHoldUnderTorqueAndGravity) {
    struct Case {
        std::uint32_t constraints;
        bool rotates, falls;
    } cases[] = {
        {RigidbodyConstraints::None, true, true},
        {RigidbodyConstraints::FreezeRotation, false, true},
        {RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ, false, true},  // torque about x
        {RigidbodyConstraints::FreezePositionY, true, false},
        {RigidbodyConstraints::FreezeAll, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.constraints);
        test::TestWorld w;
        Entity* e = Make(w.World(), "Body", {0, 10, 0});
        AddBox(e, {1, 1, 1});
        Rigidbody* rb = AddBody(e);
        rb->SetConstraints(c.constraints);
        // VelocityChange sets the spin directly, so the outcome depends on the frozen axes and not
        // on the box's inertia. The torque is about x, so freezing x and z stops it even though y
        // stays free.
        rb->AddTorque({5, 0, 0}, ForceMode::VelocityChange);
        Steps(w, 10);
        EXPECT_EQ(Math::Angle(e->GetTransform().Rotation(), Quat{1, 0, 0, 0}) > 1.0f, c.rotates);
        // Ten steps are 0.2 s, in which free fall covers about 0.5 * 9.81 * 0.04 = 0.2. A falling
        // body is therefore near 9.8, under the 9.9 limit, while a frozen one stays at 10.
        EXPECT_EQ(e->GetTransform().Position().y < 9.9f, c.falls);
    }
}

TEST(RigidbodyTest, ForceModesChangeVelocityByMass) {
    struct Case {
        ForceMode mode;
        Vec3 amount;
        float expectedSpeed;
    } cases[] = {
        {ForceMode::Impulse, {4, 0, 0}, 2},          // 4 / mass 2
        {ForceMode::VelocityChange, {4, 0, 0}, 4},   // mass ignored
        {ForceMode::Force, {100, 0, 0}, 1},          // 100 / 2 * 0.02
        {ForceMode::Acceleration, {50, 0, 0}, 1},    // 50 * 0.02
    };
    for (auto& c : cases) {
        SCOPED_TRACE(EnumName(c.mode));
        test::TestWorld w;
        Entity* e = Make(w.World(), "Body", {0, 0, 0});
        AddBox(e, {1, 1, 1});
        Rigidbody* rb = AddBody(e, 2, false, /*gravity*/ false);
        rb->SetAngularDrag(0);
        rb->AddForce(c.amount, c.mode);
        Steps(w, 1);
        EXPECT_NEAR(rb->Velocity().x, c.expectedSpeed, 1e-3f);
        // No force is added before this second step. If the first one were still applied, the
        // Force case would climb from 1 to 2.
        Steps(w, 1);
        EXPECT_NEAR(rb->Velocity().x, c.expectedSpeed, 1e-3f) << "forces last one step";
    }
}

TEST(RigidbodyTest, GravitySwitchesAndSleepHoldsABodyStill) {
    test::TestWorld w;
    Entity* e = Make(w.World(), "Body", {0, 10, 0});
    AddBox(e, {1, 1, 1});
    Rigidbody* rb = AddBody(e, 1, false, /*gravity*/ false);
    Steps(w, 10);
    // Exact comparison is intended: with gravity off and nothing touching the body, ten steps must
    // not change its height at all.
    EXPECT_EQ(e->GetTransform().Position().y, 10.0f);
    rb->SetUseGravity(true);
    Steps(w, 10);
    EXPECT_LT(e->GetTransform().Position().y, 9.9f);

    float y = e->GetTransform().Position().y;
    rb->Sleep();
    Steps(w, 10);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(e->GetTransform().Position().y, y) << "asleep until woken or touched";
    rb->WakeUp();
    Steps(w, 10);
    EXPECT_LT(e->GetTransform().Position().y, y);

    Physics::SetGravity({0, 9.81f, 0});
    // The fall just above leaves a downward speed of about 9.81 * 0.2 = 2, which ten steps of
    // reversed gravity would merely cancel. Without this reset the body would end below y and the
    // check would fail.
    rb->SetVelocity({0, 0, 0});
    y = e->GetTransform().Position().y;
    Steps(w, 10);
    EXPECT_GT(e->GetTransform().Position().y, y) << "the world's gravity applies to bodies already there";
    EXPECT_EQ(Physics::Gravity(), Vec3(0, 9.81f, 0));
}

TEST(RigidbodyTest, CenterOfMassFollowsTheCollidersAndPointVelocity) {
    test::TestWorld w;
    Entity* e = Make(w.World(), "Body", {1, 0, 0});
    auto* box = AddBox(e, {1, 1, 1});
    box->SetCenter({0, 2, 0});
    Rigidbody* rb = AddBody(e, 1, false, false);
    // CenterOfMass is in the body's own space and comes from the collider's centre, (0, 2, 0).
    // WorldCenterOfMass adds the entity's position (1, 0, 0), giving (1, 2, 0).
    EXPECT_NEAR(glm::distance(rb->CenterOfMass(), Vec3(0, 2, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), Vec3(1, 2, 0)), 0.0f, 1e-5f);
    rb->SetAngularVelocity({0, 1, 0});
    // A point one unit along +x from the centre moves along -z when spinning about +y.
    Vec3 v = rb->GetPointVelocity({2, 2, 0});
    EXPECT_NEAR(v.z, -1.0f, 1e-4f);
    // Setting the centre by hand replaces the one derived from the collider. It changes only the
    // point the body turns about, so the entity must stay where it was.
    rb->SetCenterOfMass({0, 0, 0});
    EXPECT_EQ(rb->CenterOfMass(), Vec3(0, 0, 0));
    EXPECT_NEAR(glm::distance(e->GetTransform().Position(), Vec3(1, 0, 0)), 0.0f, 1e-5f) << "the entity does not jump";
}

// Runs a small pile-up and returns every body's placement as raw floats.
std::vector<float> PileUp() {
    test::TestWorld w;
    StaticBox(w.World(), "Ground", {0, 0, 0}, {20, 1, 20});
    std::vector<Entity*> bodies;
    for (int i = 0; i < 8; ++i) {
        // The small offsets and growing tilts make the bodies meet at uneven angles, which
        // exercises many contacts. For i = 4 the position is (0.3, 6.4, 0). Odd bodies are
        // spheres, even ones boxes, and masses run from 1 to 8.
        Entity* e = Make(w.World(), "B" + std::to_string(i), {0.3f * (i % 3), 2.0f + 1.1f * i, 0.2f * (i % 2)});
        e->GetTransform().SetRotation(Math::Euler(10.0f * i, 20.0f * i, 5.0f * i));
        if (i % 2) e->AddComponent<SphereCollider>()->SetRadius(0.5f);
        else AddBox(e, {1, 0.8f, 1.2f});
        AddBody(e, 1.0f + i);
        bodies.push_back(e);
    }
    Steps(w, 120);
    // The entities belong to the world, which ends with this function, so their placements are
    // copied out as plain numbers: 7 floats for each of 8 bodies, 56 in total.
    std::vector<float> out;
    for (auto* e : bodies) {
        Vec3 p = e->GetTransform().Position();
        Quat q = e->GetTransform().Rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
}

TEST(RigidbodyTest, IdenticalRunsGiveIdenticalResults) {
    auto a = PileUp();
    auto b = PileUp();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes demands bit-for-bit equality, with no tolerance, so even a last-digit
    // difference from a changed order of bodies or contacts fails. The two runs share a process,
    // so state left over from the first would show here too.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// Moves a kinematic platform along +x by physics moves; optionally carries what stands on it by the
// game's own rule (the platform's displacement added to the rider's move).
class PlatformMover : public Component {
public:
    // Neither pointer is owned. The platform must be set before the first fixed update, which uses
    // it unconditionally; the rider is used only when carry is true.
    Rigidbody* platform = nullptr;
    Rigidbody* rider = nullptr;
    bool carry = false;

protected:
    // Advances 2 units per second, or 0.04 per step of 0.02 s. MovePosition waits for the step, so
    // before is still the current place, and the rider is given the same displacement the platform
    // is about to make.
    void FixedUpdate() override {
        Vec3 before = platform->Position();
        Vec3 target = before + Vec3{2.0f * 0.02f, 0, 0};
        platform->MovePosition(target);
        if (carry) rider->MovePosition(rider->Position() + (target - before));
    }
};

TEST(RigidbodyTest, MovingPlatformCarriesByFrictionOrByTheGamesRule) {
    auto slippery = std::make_shared<PhysicMaterial>();
    slippery->dynamicFriction = slippery->staticFriction = 0;
    // The minimum of 0 and the rider's friction is 0, so the platform's material alone makes the
    // pair frictionless. An average would leave half of the rider's friction acting.
    slippery->frictionCombine = PhysicMaterialCombine::Minimum;
    // The carry rule is tried only on the frictionless platform, so a carried rider there owes its
    // motion to the rule and not to friction.
    struct Case {
        bool frictionless, carry, carried;
    } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frictionless) + std::to_string(c.carry));
        test::TestWorld w;
        Entity* plat = Make(w.World(), "Platform", {0, 0, 0});
        auto* platBox = AddBox(plat, {4, 0.5f, 4});
        if (c.frictionless) platBox->SetMaterial(slippery);
        Rigidbody* platBody = AddBody(plat, 1, /*kinematic*/ true);
        // The platform's top is at 0.25 and the rider's half height is 0.5, so it starts in
        // contact at 0.75. Its rotation is frozen below so that it cannot tip over when the
        // platform pulls away.
        Entity* rider = Make(w.World(), "Rider", {0, 0.75f, 0});
        AddBox(rider, {1, 1, 1});
        Rigidbody* riderBody = AddBody(rider);
        riderBody->SetFreezeRotation(true);
        Steps(w, 20);  // settle
        // The mover is added only after the rider has settled, and its pointers are filled in
        // before the next step runs its FixedUpdate.
        auto* mover = w->CreateEntity("Mover")->AddComponent<PlatformMover>();
        mover->platform = platBody;
        mover->rider = riderBody;
        mover->carry = c.carry;
        Steps(w, 50);  // one second: the platform travels 2
        EXPECT_NEAR(plat->GetTransform().Position().x, 2.0f, 1e-3f);
        float x = rider->GetTransform().Position().x;
        // Friction needs a moment to bring the rider up to the platform's speed.
        if (c.carried) EXPECT_TRUE(x > 1.5f && x < 2.1f) << x;
        else EXPECT_NEAR(x, 0.0f, 0.1f);
    }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST(RigidbodyTest, ReparentedColliderJoinsTheBodyAboveAndLeavesIt) {
    test::TestWorld w;
    Entity* root = Make(w.World(), "Root", {0, 5, 0});
    Rigidbody* rb = AddBody(root, 1, false, false);
    Entity* loose = Make(w.World(), "Loose", {0, 0, 0});
    auto* box = AddBox(loose, {1, 1, 1});
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    // Reparenting alone is not checked here; attachment is read after a step has run, both when
    // the collider joins the body and when it leaves.
    loose->GetTransform().SetParent(&root->GetTransform());
    Steps(w, 1);
    EXPECT_EQ(box->AttachedRigidbody(), rb);
    loose->GetTransform().SetParent(nullptr);
    Steps(w, 1);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr);
    // The body is disabled before the collider returns beneath it, so finding a Rigidbody on a
    // parent is not enough: it must also be enabled.
    root->GetComponent<Rigidbody>()->SetEnabled(false);
    loose->GetTransform().SetParent(&root->GetTransform());
    Steps(w, 1);
    EXPECT_EQ(box->AttachedRigidbody(), nullptr) << "a disabled body carries nothing";
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST(PhysicMaterialTest, BouncinessAndItsCombineModeDecideTheRebound) {
    struct Case {
        float ballBounce;
        PhysicMaterialCombine mode;
        bool rebounds;
    } cases[] = {
        {0.0f, PhysicMaterialCombine::Average, false},
        {0.9f, PhysicMaterialCombine::Average, true},   // (0.9 + 0) / 2
        {0.9f, PhysicMaterialCombine::Minimum, false},  // min(0.9, 0)
        {0.9f, PhysicMaterialCombine::Maximum, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(EnumName(c.mode));
        test::TestWorld w;
        StaticBox(w.World(), "Ground", {0, 0, 0}, {10, 1, 10});
        auto mat = std::make_shared<PhysicMaterial>();
        mat->bounciness = c.ballBounce;
        mat->bounceCombine = c.mode;
        Entity* ball = Make(w.World(), "Ball", {0, 3, 0});
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->SetMaterial(mat);
        Rigidbody* rb = AddBody(ball);
        float highestAfterImpact = 0;
        bool hit = false;
        for (int i = 0; i < 120; ++i) {
            Steps(w, 1);
            // Height is tracked only once the ball moves up faster than 0.5. Otherwise the
            // starting height of 3 would count as a rebound. If the ball never bounces, the
            // maximum stays 0 and the comparison below is false.
            if (rb->Velocity().y > 0.5f) hit = true;
            if (hit) highestAfterImpact = std::max(highestAfterImpact, ball->GetTransform().Position().y);
        }
        EXPECT_EQ(highestAfterImpact > 1.3f, c.rebounds) << highestAfterImpact;
    }
    // Multiply outranks Average, so the result is 0.2 * 0.6 = 0.12 and not the average, 0.4.
    EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, 0.6f, PhysicMaterialCombine::Average, PhysicMaterialCombine::Multiply), 0.12f)
        << "the mode of higher priority wins";
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST(RigidbodyTest, SleepersWakeWhenTheirGroundGoesOrMoves) {
    for (bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "removed" : "moved");
        test::TestWorld w;
        Entity* ground = StaticBox(w.World(), "Ground", {0, 0, 0}, {4, 1, 4});
        // At height 1 the box already touches the ground's top at 0.5, so the 200 steps are spent
        // falling asleep and not dropping.
        Entity* box = Make(w.World(), "Box", {0, 1, 0});
        AddBox(box, {1, 1, 1});
        Rigidbody* rb = AddBody(box);
        Steps(w, 200);
        // Without this the wake-up check below would pass for a box that had never slept.
        ASSERT_TRUE(rb->IsSleeping());
        if (remove) ground->GetComponent<BoxCollider>()->SetEnabled(false);
        else ground->GetTransform().SetPosition({0, -3, 0});
        Steps(w, 10);
        EXPECT_FALSE(rb->IsSleeping());
        // Ten steps of free fall cover about 0.2, leaving the box near 0.78, so it has to wake
        // almost at once when its support goes; a few steps' delay would leave it above 0.8.
        EXPECT_LT(box->GetTransform().Position().y, 0.8f);
    }
}

}  // namespace
}  // namespace physics_test
