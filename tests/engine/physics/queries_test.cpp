/*
 * Checks raycasts, overlap queries and collider bounds against scenes whose distances can be
 * worked out by hand. Several tests share BuildStack, three boxes one above the other, so a
 * downward ray or a small volume shows which of them the layer mask and trigger choice let
 * through. Others cover when changes become visible to queries, compound bodies, the slope of a
 * mesh and rays that start inside a shape. Most scenes are queried without stepping the world
 * first, so newly made colliders must be found at once.
 */
#include <gtest/gtest.h>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "physics_test_support.h"

namespace physics_test {
namespace {

// A road slab at y 0 (top 0.5), a plain box above it (top 2.5) and a trigger above that (top 4.5).
struct Stack {
    // Owned by the world, so valid only while it lives.
    Entity *road, *box, *trigger;
};
Stack BuildStack(World& w) {
    Stack s;
    s.road = StaticBox(w, "Road", {0, 0, 0}, {10, 1, 10});
    // Only the road gets a layer of its own, which lets a mask separate it from the two boxes
    // above.
    s.road->SetLayer(Layers::NameToLayer("Road"));
    s.box = StaticBox(w, "Box", {0, 2, 0}, {1, 1, 1});
    s.trigger = StaticBox(w, "Trigger", {0, 4, 0}, {1, 1, 1}, true);
    return s;
}

TEST(RaycastTest, MasksAndTriggerChoiceDecideWhatIsHit) {
    test::TestWorld w;
    BuildStack(w.World());
    std::uint32_t road = Layers::GetMask({"Road"});
    struct Case {
        std::uint32_t mask;
        QueryTriggerInteraction q;
        const char* hit;  // null: nothing
        float top;
    } cases[] = {
        {Physics::AllLayers, QueryTriggerInteraction::Collide, "Trigger", 4.5f},
        {Physics::AllLayers, QueryTriggerInteraction::Ignore, "Box", 2.5f},
        {Physics::AllLayers, QueryTriggerInteraction::UseGlobal, "Trigger", 4.5f},  // physics.json: hit triggers
        {road, QueryTriggerInteraction::Collide, "Road", 0.5f},
        {~road, QueryTriggerInteraction::Ignore, "Box", 2.5f},
        {0, QueryTriggerInteraction::Collide, nullptr, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.hit ? c.hit : "none") + " " + EnumName(c.q));
        RaycastHit hit;
        // The ray starts at height 10, slightly off centre, and passes through all three boxes, so
        // the filters alone decide the hit. For the trigger the distance is 10 - 4.5 = 5.5.
        bool any = Physics::Raycast({0.2f, 10, 0.1f}, {0, -1, 0}, hit, 100, c.mask, c.q);
        // Has to be an assert, because the checks below dereference the entity of a hit.
        ASSERT_EQ(any, c.hit != nullptr);
        if (!c.hit) continue;
        EXPECT_EQ(hit.entity->Name(), c.hit);
        EXPECT_EQ(hit.collider, hit.entity->GetComponent<BoxCollider>());
        EXPECT_NEAR(hit.point.y, c.top, 1e-3f);
        EXPECT_NEAR(hit.distance, 10 - c.top, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    }
    // A ray of length 5 from height 10 ends at 5, well above the box's top at 2.5.
    EXPECT_FALSE(Physics::Raycast({0.2f, 10, 0}, {0, -1, 0}, 5.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore))
        << "too short to reach the box";
    EXPECT_FALSE(Physics::Raycast({0.2f, 10, 0}, {0, 0, 0}, 100.0f)) << "no direction, no hit";
}

TEST(RaycastTest, RaycastAllIsNearestFirstAndSeesNewAndMovedLayersAtOnce) {
    test::TestWorld w;
    Stack s = BuildStack(w.World());
    auto hits = Physics::RaycastAll({0, 10, 0}, {0, -1, 0}, 100, Physics::AllLayers, QueryTriggerInteraction::Collide);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].entity, s.trigger);
    EXPECT_EQ(hits[1].entity, s.box);
    EXPECT_EQ(hits[2].entity, s.road);

    // No step runs between this change and the ray. The trigger and the box are nearer than the
    // road, yet only the box now shares the mask.
    s.box->SetLayer(Layers::NameToLayer("Road"));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, Layers::GetMask({"Road"})));
    EXPECT_EQ(hit.entity, s.box) << "a layer change counts before the next step";

    Entity* fresh = StaticBox(w.World(), "Fresh", {0, 7, 0}, {1, 1, 1});
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100));
    EXPECT_EQ(hit.entity, fresh) << "a collider made this frame is hit at once";

    // The top should move from 7.5 to 8.5, but queries use the physics copy of the placement. The
    // first ray therefore still reads 7.5, and SyncTransforms brings the new one in without a
    // step.
    fresh->GetTransform().SetPosition({0, 8, 0});
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100));
    EXPECT_NEAR(hit.point.y, 7.5f, 1e-4f) << "a moved transform waits for the step";
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100));
    EXPECT_NEAR(hit.point.y, 8.5f, 1e-4f) << "or for SyncTransforms";
}

TEST(RaycastTest, HitsOnACompoundChildNameTheChildAndItsBody) {
    test::TestWorld w;
    Entity* root = Make(w.World(), "Root", {0, 0, 0});
    Rigidbody* rb = AddBody(root, 1, true);
    AddBox(root, {1, 1, 1});
    Entity* arm = Make(w.World(), "Arm", {3, 0, 0}, root);
    auto* armBox = AddBox(arm, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, armBox);
    // The arm has no body of its own, so the hit reports the one on its parent, while the collider
    // and entity remain the arm's.
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.entity, arm);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.entity, root);

    Entity* ball = Make(w.World(), "Ball", {6, 0, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
    ASSERT_TRUE(Physics::Raycast({6.3f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.entity, ball);
    // At 0.3 from the centre of a sphere of radius 0.5 the surface is sqrt(0.25 - 0.09) = 0.4
    // high. The normal points from the centre to that spot, along (0.3, 0.4, 0).
    EXPECT_NEAR(glm::distance(hit.point, Vec3(6.3f, 0.4f, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(Vec3(0.3f, 0.4f, 0))), 1.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({6, 0, 0}, {0, -1, 0}, 5.0f)) << "a ray from inside does not hit its shape";
    EXPECT_FALSE(Physics::Raycast({3, 0, 0}, {0, 1, 0}, 5.0f)) << "nor from inside a box";
}

TEST(RaycastTest, StaticRampMeshTiltsTheGroundNormal) {
    test::TestWorld w;
    Entity* ramp = Make(w.World(), "Ramp", {0, 0, 0});
    auto* mesh = ramp->AddComponent<MeshCollider>();
    ASSERT_TRUE(mesh->SetMesh(MeshData::Ramp({2, 1, 4})));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 20));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f) << "half way up a ramp rising 1 over 4";
    // The surface climbs 1 in y over 4 in z, so it runs along (0, 1, 4). The vector (0, 4, -1) is
    // at right angles to it, as 4 - 4 = 0, and points upward.
    Vec3 expected = glm::normalize(Vec3{0, 4, -1});
    EXPECT_NEAR(glm::dot(hit.normal, expected), 1.0f, 1e-4f);
    EXPECT_NEAR(mesh->GetBounds().Max().y, 1.0f, 1e-5f);

    // A ball rolls down it.
    Entity* ball = Make(w.World(), "Ball", {0, 1.5f, 1.5f});
    ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
    AddBody(ball);
    Steps(w, 60);
    EXPECT_LT(ball->GetTransform().Position().z, 1.0f);
}

TEST(OverlapTest, SphereAndBoxFindCollidersByMaskAndTriggers) {
    test::TestWorld w;
    BuildStack(w.World());
    // Names are compared as ordered lists, so these checks also fix the order in which colliders
    // come back; here it is the order they were created in.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> n;
        for (auto* c : cs) n.push_back(c->GetEntity().Name());
        return n;
    };
    using V = std::vector<std::string>;
    // The sphere spans heights 2.2 to 4.2. It reaches the box's top at 2.5 and the trigger's
    // underside at 3.5, but not the road's top at 0.5.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 3.2f, 0}, 1.0f)), (V{"Box", "Trigger"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 3.2f, 0}, 1.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore)), (V{"Box"}));
    // The second argument is half sizes: 1.2 around height 1 spans -0.2 to 2.2, which meets the
    // road and the box, whose underside is at 1.5.
    EXPECT_EQ(names(Physics::OverlapBox({0, 1, 0}, {0.2f, 1.2f, 0.2f})), (V{"Road", "Box"}));
    EXPECT_EQ(names(Physics::OverlapBox({0, 1, 0}, {0.2f, 1.2f, 0.2f}, Quat{1, 0, 0, 0}, Layers::GetMask({"Road"}))), (V{"Road"}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 20, 0}, 1.0f).empty());
}

TEST(BoundsTest, WorldBoxesFollowScaleRotationAndCentre) {
    test::TestWorld w;
    Entity* e = Make(w.World(), "E", {1, 2, 3});
    e->GetTransform().SetLocalScale({2, 2, 2});
    e->GetTransform().SetRotation(Math::Euler(0, 90, 0));
    auto* box = AddBox(e, {1, 2, 4});
    box->SetCenter({0, 1, 0});
    Bounds b = box->GetBounds();
    // The local centre (0, 1, 0) is doubled by the scale and added to the position, so y is 2 + 2
    // = 4. Half of the size (1, 2, 4) doubled is (1, 2, 4), and the quarter turn about y makes it
    // (4, 2, 1).
    EXPECT_NEAR(glm::distance(b.center, Vec3(1, 4, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(b.extents, Vec3(4, 2, 1)), 0.0f, 1e-4f) << "x and z swap under a quarter turn";
    auto* capsule = Make(w.World(), "C", {0, 0, 0})->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3);
    capsule->SetDirection(2);
    // Direction 2 lays the capsule along z. Its height of 3 includes the round ends, so the half
    // length is 1.5 and not 1.5 plus the radius.
    EXPECT_NEAR(glm::distance(capsule->GetBounds().extents, Vec3(0.5f, 0.5f, 1.5f)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace physics_test
