/*
 * Checks which trigger and collision events reach which entity, and how often, as bodies move,
 * colliders come and go, and layers change. Each test builds a small scene in a fresh TestWorld,
 * puts Recorder components on the entities of interest, advances with Steps, and then counts log
 * entries such as "TriggerEnter Gate", where the name is that of the other side. Where a test must
 * act or check during an event, it sets the recorder's onEvent hook before stepping. Events are
 * delivered while stepping, so a change made between steps shows up in the counts after the next
 * Steps call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/component.h"
#include "engine/physics/physics.h"
#include "physics_test_support.h"

namespace physics_test {
namespace {

// Velocity and DynamicMoves use a dynamic body, KinematicMoves a kinematic one; the last two both
// go through MovePosition.
enum class Drive { Velocity, DynamicMoves, KinematicMoves };

// Drives a body along +z at 5 units per second by the chosen means.
class Driver : public Component {
public:
    Drive drive = Drive::Velocity;

protected:
    // Runs once per fixed step. Setting the velocity and asking for a position 5 * 0.02 = 0.1
    // further on give the same speed only while the fixed step is 0.02 s. A Rigidbody must already
    // be on the entity, since the pointer is used unchecked.
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        if (drive == Drive::Velocity) rb->SetVelocity({0, 0, 5});
        else rb->MovePosition(rb->Position() + Vec3{0, 0, 5 * 0.02f});
    }
};

struct Runner {
    Entity* body;
    Recorder* bodyLog;
    Entity* gate;
    Recorder* gateLog;
};

// The gate spans z 2.5 to 3.5, so a sphere of radius 0.4 starting at 0 overlaps it from about z
// 2.1 to 3.9. At 0.1 per step that is some 18 steps, enough for stay events between the enter and
// the exit.
Runner BodyThroughGate(World& w, Drive drive) {
    Runner r;
    r.gate = StaticBox(w, "Gate", {0, 0, 3}, {2, 2, 1}, /*trigger*/ true);
    r.gateLog = r.gate->AddComponent<Recorder>();
    r.body = Make(w, "Runner", {0, 0, 0});
    r.body->AddComponent<SphereCollider>()->SetRadius(0.4f);
    // Gravity is off so that the runner keeps its height and meets the gate instead of dropping
    // past it.
    AddBody(r.body, 1, drive == Drive::KinematicMoves, /*gravity*/ false);
    r.body->AddComponent<Driver>()->drive = drive;
    r.bodyLog = r.body->AddComponent<Recorder>();
    return r;
}

TEST(TriggerTest, EnterAndExitOnceEachHoweverTheBodyMoves) {
    for (Drive d : {Drive::Velocity, Drive::DynamicMoves, Drive::KinematicMoves}) {
        SCOPED_TRACE(int(d));
        test::TestWorld w;
        Runner r = BodyThroughGate(w.World(), d);
        Steps(w, 100);  // two seconds: well past the gate
        // The ideal distance is 100 * 0.1 = 10; the bound of 8 leaves some slack but still lies
        // far beyond the gate.
        EXPECT_GT(r.body->GetTransform().Position().z, 8.0f);
        EXPECT_EQ(r.bodyLog->Count("TriggerEnter Gate"), 1);
        EXPECT_EQ(r.bodyLog->Count("TriggerExit Gate"), 1);
        EXPECT_GT(r.bodyLog->Count("TriggerStay Gate"), 0);
        EXPECT_EQ(r.gateLog->Count("TriggerEnter Runner"), 1);
        EXPECT_EQ(r.gateLog->Count("TriggerExit Runner"), 1);
        EXPECT_EQ(r.bodyLog->CountKind("CollisionEnter"), 0) << "a trigger never pushes or collides";
        EXPECT_NEAR(r.body->GetTransform().Position().x, 0.0f, 1e-4f);
    }
}

TEST(TriggerTest, LeavingByDisableDeactivateOrDestroyDeliversOneExit) {
    // Four ways for an overlap to end without any movement: three act on the gate, one on the
    // body's own collider.
    enum class End { DisableTrigger, DeactivateGate, DestroyGate, DisableBodyCollider } ends[] = {
        End::DisableTrigger, End::DeactivateGate, End::DestroyGate, End::DisableBodyCollider};
    for (End end : ends) {
        SCOPED_TRACE(int(end));
        test::TestWorld w;
        Entity* gate = StaticBox(w.World(), "Gate", {0, 0, 0}, {4, 4, 4}, true);
        auto* gateLog = gate->AddComponent<Recorder>();
        Entity* body = Make(w.World(), "Body", {0, 0, 0});
        auto* sphere = body->AddComponent<SphereCollider>();
        AddBody(body, 1, false, false);
        auto* bodyLog = body->AddComponent<Recorder>();
        // The body starts at the centre of the gate, so it enters without having to move.
        Steps(w, 3);
        ASSERT_EQ(bodyLog->Count("TriggerEnter Gate"), 1);
        switch (end) {
            case End::DisableTrigger: gate->GetComponent<BoxCollider>()->SetEnabled(false); break;
            case End::DeactivateGate: gate->SetActive(false); break;
            case End::DestroyGate: w->Destroy(gate); break;
            case End::DisableBodyCollider: sphere->SetEnabled(false); break;
        }
        Steps(w, 5);
        EXPECT_EQ(bodyLog->Count("TriggerExit Gate"), 1);
        EXPECT_EQ(PhysicsWorld::Current()->ColliderCount(), 1u) << "only the collider still on stays registered";
        // The gate's recorder is read only in these two cases: destroying the gate takes the
        // recorder with it, and for a deactivated gate the test makes no claim about what it
        // hears.
        if (end == End::DisableTrigger || end == End::DisableBodyCollider) {
            EXPECT_EQ(gateLog->Count("TriggerExit Body"), 1) << "the other side hears it too";
            // Switching back on while still inside enters again.
            if (end == End::DisableTrigger) gate->GetComponent<BoxCollider>()->SetEnabled(true);
            else sphere->SetEnabled(true);
            Steps(w, 2);
            // Two counts the enter at the start plus the one after switching back on.
            EXPECT_EQ(bodyLog->Count("TriggerEnter Gate"), 2);
        }
    }
}

// The body's entity has no collider of its own; the sphere sits on a child, and its events must
// reach the gate, the child and the root.
TEST(TriggerTest, BothSidesHearIncludingAColliderOnAChildOfTheBody) {
    test::TestWorld w;
    Entity* gate = StaticBox(w.World(), "Gate", {0, 0, 2}, {2, 2, 1}, true);
    auto* gateLog = gate->AddComponent<Recorder>();
    Entity* root = Make(w.World(), "Root", {0, 0, 0});
    Rigidbody* rb = AddBody(root, 1, false, false);
    auto* rootLog = root->AddComponent<Recorder>();
    Entity* child = Make(w.World(), "Child", {0, 0, 0.5f}, root);
    auto* childCollider = child->AddComponent<SphereCollider>();
    childCollider->SetRadius(0.3f);
    auto* childLog = child->AddComponent<Recorder>();
    // A second recorder beside rootLog on the same entity, so being disabled is the only
    // difference between them.
    auto* switchedOff = root->AddComponent<Recorder>();
    switchedOff->SetEnabled(false);
    EXPECT_EQ(childCollider->AttachedRigidbody(), rb);

    // The hook runs inside the gate's callback and captures locals by reference, which is fine as
    // they outlive the Steps call below.
    gateLog->onEvent = [&](const std::string& kind, Collider& other) {
        if (kind == "TriggerEnter") {
            EXPECT_EQ(&other, childCollider) << "the gate sees the child's collider";
        }
    };
    rb->SetVelocity({0, 0, 3});
    // 60 steps at speed 3 carry the child from z 0.5 to about 4.1. The gate ends at 2.5 and the
    // radius is 0.3, so it has left by then and the exit can be counted.
    Steps(w, 60);
    EXPECT_EQ(gateLog->Count("TriggerEnter Child"), 1);
    EXPECT_EQ(rootLog->Count("TriggerEnter Gate"), 1) << "the body's entity hears its child's trigger";
    EXPECT_EQ(childLog->Count("TriggerEnter Gate"), 1) << "and so does the collider's own entity";
    EXPECT_EQ(rootLog->Count("TriggerExit Gate"), 1);
    EXPECT_EQ(switchedOff->Count("TriggerEnter Gate"), 1) << "a switched-off component hears it too";
}

TEST(TriggerTest, PairsWithoutARigidBodyStaySilent) {
    test::TestWorld w;
    Entity* gate = StaticBox(w.World(), "Gate", {0, 0, 0}, {2, 2, 2}, true);
    auto* gateLog = gate->AddComponent<Recorder>();
    Entity* box = StaticBox(w.World(), "Box", {0, 0, 0}, {1, 1, 1});
    auto* boxLog = box->AddComponent<Recorder>();
    Steps(w, 5);
    EXPECT_TRUE(gateLog->log.empty());
    EXPECT_TRUE(boxLog->log.empty());
    // A kinematic body counts.
    AddBody(box, 1, true);
    Steps(w, 2);
    EXPECT_EQ(gateLog->Count("TriggerEnter Box"), 1);
}

TEST(ContactTest, FallingBallReportsImpactSpeedNormalsAndBothSides) {
    test::TestWorld w;
    Entity* ground = StaticBox(w.World(), "Ground", {0, 0, 0}, {10, 1, 10});
    auto* groundLog = ground->AddComponent<Recorder>();
    // The ground's top is at 0.5 and the radius is 0.5, so the ball touches with its centre at 1.0
    // and starts at 6.0.
    Entity* ball = Make(w.World(), "Ball", {0, 0.5f + 0.5f + 5.0f, 0});  // 5 above touching
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Rigidbody* rb = AddBody(ball);
    auto* ballLog = ball->AddComponent<Recorder>();
    // The fall lasts about 1.01 s, or some 50 steps; the rest of the 100 give the ball time to lie
    // on the ground and produce stay events.
    Steps(w, 100);
    ASSERT_EQ(ballLog->Count("CollisionEnter Ground"), 1);
    EXPECT_EQ(groundLog->Count("CollisionEnter Ball"), 1);
    const Collision& c = ballLog->lastEnter;
    EXPECT_EQ(c.entity, ground);
    // The ground is a bare collider, so there is no body to name; the ground's own record names
    // the ball's body instead.
    EXPECT_EQ(c.rigidbody, nullptr);
    float expected = std::sqrt(2 * 9.81f * 5.0f);
    // The square root comes to about 9.9. Gravity changes the speed by nearly 0.2 per step, so the
    // speed at contact can't match exactly, and 8 percent allows about 0.8 either way.
    EXPECT_NEAR(glm::length(c.relativeVelocity), expected, expected * 0.08f);
    EXPECT_GT(c.relativeVelocity.y, 0) << "the ground's velocity relative to the falling ball points up";
    ASSERT_GT(c.ContactCount(), 0u);
    EXPECT_GT(c.GetContact(0).normal.y, 0.99f) << "normals point from the other collider toward this one";
    EXPECT_NEAR(c.GetContact(0).point.y, 0.5f, 0.05f);
    EXPECT_EQ(groundLog->lastEnter.rigidbody, rb);
    EXPECT_LT(groundLog->lastEnter.GetContact(0).normal.y, -0.99f);
    EXPECT_GT(ballLog->Count("CollisionStay Ground"), 0);

    rb->SetVelocity({0, 8, 0});
    // At 8 upward the ball rises about 1.4 in these 0.2 s and is still climbing, so it can't land
    // again and add a second enter.
    Steps(w, 10);
    EXPECT_EQ(ballLog->Count("CollisionExit Ground"), 1);
}

TEST(CallbackTest, CallbacksMayDestroyDisableCreateAndMove) {
    test::TestWorld w;
    std::vector<Entity*> pickups;
    for (int i = 0; i < 4; ++i) {
        Entity* p = StaticBox(w.World(), "Pickup" + std::to_string(i), {0, 0, 1.0f + i}, {1, 1, 0.5f}, true);
        pickups.push_back(p);
    }
    Entity* body = Make(w.World(), "Body", {0, 0, 0});
    body->AddComponent<SphereCollider>()->SetRadius(0.3f);
    Rigidbody* rb = AddBody(body, 1, false, false);
    auto* log = body->AddComponent<Recorder>();
    int created = 0;
    // Each pickup is taken out of the overlap in a different way from within its own enter event,
    // while the step's events are still being handed out.
    log->onEvent = [&](const std::string& kind, Collider& other) {
        if (kind != "TriggerEnter") return;
        Entity& e = other.GetEntity();
        // The name checks below still read e after this call, so the entity has to live on until
        // the callback is over.
        if (e.Name() == "Pickup0") w->Destroy(&e);
        if (e.Name() == "Pickup1") other.SetEnabled(false);
        if (e.Name() == "Pickup2") {
            e.SetActive(false);
            // Placed at z 8, ahead of the body, which goes from 0 to about 12 in 150 steps at
            // speed 4 and so meets it later in the same run.
            StaticBox(w.World(), "Spawned" + std::to_string(created++), {0, 0, 8}, {1, 1, 1}, true);
        }
        if (e.Name() == "Pickup3") e.GetTransform().SetPosition({50, 0, 0});
    };
    rb->SetVelocity({0, 0, 4});
    Steps(w, 150);
    for (int i = 0; i < 4; ++i) {
        std::string name = "Pickup" + std::to_string(i);
        EXPECT_EQ(log->Count("TriggerEnter " + name), 1) << name;
        // Destroyed, disabled, deactivated or moved away, each pickup still owes the body exactly
        // one exit.
        EXPECT_EQ(log->Count("TriggerExit " + name), 1) << name;
    }
    EXPECT_EQ(log->Count("TriggerEnter Spawned0"), 1) << "an object made in a callback takes part later";
}

// A static collider follows whatever moves its placement, and only a real move counts.
TEST(TriggerTest, AStaticGateFollowsEveryWayItCanBeMoved) {
    struct Case {
        const char* how;
        std::function<void(Entity& gate, Entity& holder, Entity& elsewhere)> move;
        bool reaches;
    };
    // The sensor waits at z 10, so the gate reaches it only if its final world position changes.
    // Passing false to SetParent keeps the local position of zero, which puts the gate at its new
    // parent's place, z 10.
    const Case cases[] = {
        {"itself", [](Entity& g, Entity&, Entity&) { g.GetTransform().SetPosition({0, 0, 10}); }, true},
        {"by its holder", [](Entity&, Entity& h, Entity&) { h.GetTransform().SetPosition({0, 0, 10}); }, true},
        {"by a new parent", [](Entity& g, Entity&, Entity& e) { g.GetTransform().SetParent(&e.GetTransform(), false); }, true},
        {"there and back before the step", [](Entity& g, Entity&, Entity&) {
             g.GetTransform().SetPosition({0, 0, 10});
             // Back at the start before any step runs, so the sensor must not notice the detour.
             g.GetTransform().SetPosition({0, 0, 0});
         }, false},
        {"its holder turned in place", [](Entity&, Entity& h, Entity&) { h.GetTransform().SetEulerAngles({0, 90, 0}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        test::TestWorld w;
        Entity* holder = Make(w.World(), "Holder", {0, 0, 0});
        Entity* gate = Make(w.World(), "Gate", {0, 0, 0}, holder);
        AddBox(gate, {2, 2, 1}, true);
        Entity* elsewhere = Make(w.World(), "Elsewhere", {0, 0, 10});
        Entity* sensor = Make(w.World(), "Sensor", {0, 0, 10});
        sensor->AddComponent<SphereCollider>()->SetRadius(0.3f);
        AddBody(sensor, 1, /*kinematic*/ true, false);
        auto* log = sensor->AddComponent<Recorder>();
        Steps(w, 3);
        // The gate starts 10 away from the sensor; an event this early would spoil the counts
        // below.
        ASSERT_TRUE(log->log.empty());
        c.move(*gate, *holder, *elsewhere);
        Steps(w, 2);
        EXPECT_EQ(log->Count("TriggerEnter Gate"), c.reaches ? 1 : 0);
    }
}

TEST(LayerTest, CollisionMatrixAndLayerChangesApplyAtOnce) {
    test::TestWorld w;
    int player = Layers::NameToLayer("Player"), ui = Layers::NameToLayer("UI");
    // The calls below need real layer indices, so the test stops here if either name is not known.
    ASSERT_GE(player, 0);
    ASSERT_GE(ui, 0);
    Entity* gate = StaticBox(w.World(), "Gate", {0, 0, 0}, {2, 2, 2}, true);
    gate->SetLayer(ui);
    Entity* body = Make(w.World(), "Body", {0, 0, 0});
    body->SetLayer(player);
    body->AddComponent<SphereCollider>();
    AddBody(body, 1, false, false);
    auto* log = body->AddComponent<Recorder>();
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(player, ui)) << "assets/physics.json keeps Player and UI apart";
    Steps(w, 3);
    EXPECT_TRUE(log->log.empty());
    // Changing the layer is enough to start the overlap: neither entity moves, and Player and
    // layer 0 do meet.
    gate->SetLayer(0);
    Steps(w, 1);
    EXPECT_EQ(log->Count("TriggerEnter Gate"), 1);
    // The body is now on UI and the gate on 0, a pair the matrix keeps apart, so the running
    // overlap must end.
    body->SetLayer(ui);
    Steps(w, 1);
    EXPECT_EQ(log->Count("TriggerExit Gate"), 1) << "UI and Default do not meet either";
    // Passing false lets the two layers meet again, and the pair that never stopped overlapping in
    // space enters a second time.
    Physics::IgnoreLayerCollision(ui, 0, false);
    Steps(w, 1);
    EXPECT_EQ(log->Count("TriggerEnter Gate"), 2);
}

}  // namespace
}  // namespace physics_test
