/*
 * Checks that a jointed figure holds its pose while animated, falls to the ground in one piece
 * once limp, and copes with losing parts, and that a lone joint lets go when its connected body is
 * destroyed. BuildFigure calls Part for the hips first and works outward, because each joint needs
 * the Rigidbody of the part it hangs on. The tests then switch the Ragdoll between kinematic and
 * limp, advance the world with Steps, and read transforms and velocities.
 */
#include <gtest/gtest.h>

#include "engine/physics/configurable_joint.h"
#include "engine/physics/ragdoll.h"
#include "physics_test_support.h"

namespace physics_test {
namespace {

// A rival figure standing 1.5 above the ground: hips, spine and head in a column, two arms.
struct Figure {
    Entity* root;
    Ragdoll* ragdoll;
    // Indexed by the tests: 0 hips, 1 spine, 2 head, 3 and 4 the arms. The pointers are not
    // cleared when a part is destroyed.
    std::vector<Entity*> parts;
};

Entity* Part(World& w, const std::string& name, const Vec3& local, Entity* parent, Rigidbody* connectTo, float radius,
             float height, int direction) {
    Entity* e = Make(w, name, local, parent);
    auto* c = e->AddComponent<CapsuleCollider>();
    c->SetRadius(radius);
    c->SetHeight(height);
    c->SetDirection(direction);
    e->SetLayer(Layers::NameToLayer("Ragdoll"));
    // Parts start kinematic, so the figure stands until SetLimp(true).
    AddBody(e, 2, /*kinematic*/ true);
    if (connectTo) {
        auto* j = e->AddComponent<ConfigurableJoint>();
        j->SetConnectedBody(connectTo);
        // The joint sits at the lower end of the capsule. For the spine that is 0.3 below its
        // centre, halfway to the hips 0.6 below.
        j->SetAnchor({0, -height * 0.5f, 0});
        j->SetLimits(20, 40, 40);
    }
    return e;
}

Figure BuildFigure(World& w) {
    Figure f;
    f.root = Make(w, "Rival", {0, 1.5f, 0});
    Entity* hips = Part(w, "Hips", {0, 0, 0}, f.root, nullptr, 0.2f, 0.6f, 1);
    Entity* spine = Part(w, "Spine", {0, 0.6f, 0}, hips, hips->GetComponent<Rigidbody>(), 0.18f, 0.6f, 1);
    Entity* head = Part(w, "Head", {0, 0.5f, 0}, spine, spine->GetComponent<Rigidbody>(), 0.15f, 0.3f, 1);
    Entity* armL = Part(w, "ArmL", {-0.4f, 0.2f, 0}, spine, spine->GetComponent<Rigidbody>(), 0.08f, 0.5f, 1);
    Entity* armR = Part(w, "ArmR", {0.4f, 0.2f, 0}, spine, spine->GetComponent<Rigidbody>(), 0.08f, 0.5f, 1);
    f.parts = {hips, spine, head, armL, armR};
    f.ragdoll = f.root->AddComponent<Ragdoll>();
    return f;
}

TEST(RagdollTest, AnimatedFigureHoldsThenGoesLimpAndFalls) {
    test::TestWorld w;
    StaticBox(w.World(), "Ground", {0, -0.5f, 0}, {20, 1, 20});
    Figure f = BuildFigure(w.World());
    ASSERT_EQ(f.ragdoll->Bodies().size(), 5u);
    EXPECT_EQ(PhysicsWorld::Current()->BodyCount(), 5u);
    EXPECT_EQ(f.ragdoll->Hips(), f.parts[0]->GetComponent<Rigidbody>());
    EXPECT_FALSE(f.ragdoll->IsLimp());
    Steps(w, 50);
    // The head's height is the sum of the local offsets down the chain: 1.5 + 0.6 + 0.5 = 2.6.
    EXPECT_NEAR(f.parts[2]->GetTransform().Position().y, 1.5f + 0.6f + 0.5f, 1e-4f) << "animated parts stay put";
    // The animation moves the figure: the kinematic parts follow their transforms.
    f.root->GetTransform().SetPosition({1, 1.5f, 0});
    Steps(w, 1);
    EXPECT_NEAR(f.parts[0]->GetComponent<Rigidbody>()->Position().x, 1.0f, 1e-4f);

    f.ragdoll->SetMaxSpeed(15);
    f.ragdoll->SetLimp(true);
    Steps(w, 150);
    for (auto* p : f.parts) {
        SCOPED_TRACE(p->Name());
        EXPECT_LT(p->GetTransform().Position().y, 0.8f) << "the limp figure lies on the ground";
        EXPECT_GT(p->GetTransform().Position().y, -0.05f) << "and does not sink through it";
    }
    // The joints hold the figure together.
    float neck = glm::distance(f.parts[1]->GetTransform().Position(), f.parts[2]->GetTransform().Position());
    EXPECT_NEAR(neck, 0.5f, 0.1f);
    float hipsToSpine = glm::distance(f.parts[0]->GetTransform().Position(), f.parts[1]->GetTransform().Position());
    EXPECT_NEAR(hipsToSpine, 0.6f, 0.1f);
}

TEST(RagdollTest, LimpPartsAreCappedInSpeed) {
    test::TestWorld w;
    Figure f = BuildFigure(w.World());
    f.ragdoll->SetMaxSpeed(15);
    f.ragdoll->SetLimp(true);
    // Well above the cap of 15, so a single step has to bring the speed down.
    for (auto* rb : f.ragdoll->Bodies()) rb->SetVelocity({0, 0, 40});
    Steps(w, 1);
    for (auto* rb : f.ragdoll->Bodies()) EXPECT_LE(glm::length(rb->Velocity()), 15.0f + 1e-3f);
    f.ragdoll->SetLimp(false);
    Steps(w, 1);
    for (auto* rb : f.ragdoll->Bodies()) EXPECT_TRUE(rb->IsKinematic());

    // Losing a part (with the parts below it) is safe.
    f.ragdoll->SetLimp(true);
    // Destroying the spine takes its child entities along, so four of the five bodies go and the
    // hips remain.
    w->Destroy(f.parts[1]);  // the spine, with head and arms below it
    Steps(w, 30);
    EXPECT_EQ(f.ragdoll->Bodies().size(), 1u);
    // There is no ground in this world: 30 steps of 0.02 s drop the hips about 1.8 from their
    // start at 1.5.
    EXPECT_LT(f.parts[0]->GetTransform().Position().y, 1.0f) << "the hips fall freely";
}

TEST(JointTest, HangsFromItsBodyAndLetsGoWhenThatBodyIsGone) {
    test::TestWorld w;
    Entity* hook = Make(w.World(), "Hook", {0, 5, 0});
    AddBox(hook, {1, 1, 1});
    AddBody(hook, 1, /*kinematic*/ true);
    Entity* rope = Make(w.World(), "Rope", {0, 3.5f, 0});
    AddBox(rope, {0.5f, 2, 0.5f});
    AddBody(rope);
    auto* joint = rope->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(hook->GetComponent<Rigidbody>());
    // The anchor is the rope's top, 3.5 + 1 = 4.5, which is also the underside of the hook's box.
    joint->SetAnchor({0, 1, 0});
    Steps(w, 50);
    EXPECT_NEAR(rope->GetTransform().Position().y, 3.5f, 0.05f) << "it hangs";
    w->Destroy(hook);
    Steps(w, 50);
    // One second of free fall covers about 4.9, enough to take the rope from 3.5 to below zero.
    EXPECT_LT(rope->GetTransform().Position().y, 0.0f) << "not pinned to the world once its body is gone";
}

}  // namespace
}  // namespace physics_test
