/*
 * Checks how virtual cameras drive the real one, and how paths place cameras and carts. Each frame
 * the brain picks a live virtual camera by priority, and that camera's state, shaped by body,
 * extensions and aim, ends up on the entity with the Camera component. Tests therefore change
 * priorities, targets or settings first, then step the world, then read either the real camera or
 * the virtual camera's own state. Steps are 60 to the second, which turns blend and damping times
 * into frame counts.
 */
#include "engine/camera/virtual_camera.h"

#include <gtest/gtest.h>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_extensions.h"
#include "engine/camera/dolly_cart.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Pins the camera's x after the body, like the game's lane lock.
class PinX : public VirtualCameraExtension {
public:
    float x = 42;
    // Acts on the body stage alone: the aim comes afterwards and so is worked out from the pinned
    // place. Writing x at a later stage would move the camera without turning it towards the
    // target.
    void PostPipelineStage(VirtualCamera&, CameraStage stage, CameraState& state, float) override {
        if (stage == CameraStage::Body) state.position.x = x;
    }
};

// Gives each test a world with one real camera, its brain and a target at the origin. Blends are
// cuts by default, so a change of camera shows in full after one frame; tests about blending set
// their own style. The world owns the entities, and the raw pointers are good only as long as it
// lives.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Entity* cam = world->CreateEntity("Main Camera");
        camera = cam->AddComponent<Camera>();
        brain = cam->AddComponent<CameraBrain>();
        brain->defaultBlend.style = CameraBlendStyle::Cut;
        target = world->CreateEntity("Target");
    }
    // Makes a camera that follows and looks at the shared target. With no damping it stands
    // exactly at target plus offset after one frame, so tests can compare positions directly and
    // add damping only where they need it.
    VirtualCamera* MakeCamera(const char* name, int priority, Vec3 offset = {0, 5, -10}) {
        Entity* e = world->CreateEntity(name);
        auto* v = e->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->follow.Reset(target);
        v->lookAt.Reset(target);
        v->followOffset = offset;
        v->damping = {0, 0, 0};
        return v;
    }
    // Reads the real camera, after the brain's choice and blend, and not the state of a single
    // virtual camera.
    Vec3 CameraPosition() { return camera->GetTransform().Position(); }

    test::TestWorld world;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Entity* target = nullptr;
};

TEST_F(CameraTest, BrainShowsTheLiveCameraOfHighestPriority) {
    VirtualCamera* a = MakeCamera("A", 10, {0, 5, -10});
    VirtualCamera* b = MakeCamera("B", 5, {0, 20, -1});
    world.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_NEAR(glm::length(CameraPosition() - Vec3(0, 5, -10)), 0, 1e-4f);
    // From (0, 5, -10) to the origin the direction is (0, -5, 10) / 11.18, so z should be about
    // 0.89.
    EXPECT_GT(camera->GetTransform().Forward().z, 0.8f) << "looks at the target";

    b->priority = 20;
    world.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_NEAR(glm::length(CameraPosition() - Vec3(0, 20, -1)), 0, 1e-4f) << "a cut";

    b->GetEntity().SetActive(false);
    world.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a) << "a switched-off camera is not live";

    // Equal priorities: the camera switched on last wins.
    b->priority = 10;
    // The priority was made equal while this camera was off, so the order of switching on is all
    // that decides. Below, disabling and enabling the component counts as switching on just as
    // activating the entity does.
    b->GetEntity().SetActive(true);
    world.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    a->SetEnabled(false);
    a->SetEnabled(true);
    world.Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
}

TEST_F(CameraTest, EaseBlendPassesThroughTheMiddle) {
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
    VirtualCamera* a = MakeCamera("A", 10, {-10, 0, 0});
    VirtualCamera* b = MakeCamera("B", 5, {10, 0, 0});
    world.Frames(2);
    b->priority = 20;
    world.Frames(1);
    EXPECT_TRUE(brain->IsBlending());
    // Half of the one-second blend, where an ease in and out is at one half: midway between -10
    // and 10 lies 0. The wide tolerance takes up the frame already stepped above.
    world.Frames(30);
    EXPECT_NEAR(CameraPosition().x, 0.0f, 1.0f);
    // With these, 71 frames have passed since the switch, more than the 60 the blend lasts.
    world.Frames(40);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(CameraPosition().x, 10.0f, 1e-3f);
    (void)a;
}

// From a shot in front of the target looking back at it to a shot behind it looking ahead: the
// blend swings around the target, which stays in view, and ends exactly on the new shot.
TEST_F(CameraTest, ABlendSwingsAroundTheTargetAndKeepsItInView) {
    brain->defaultBlend = {CameraBlendStyle::EaseInOut, 1.0f};
    target->GetTransform().SetPosition({3, 0, 20});
    const Vec3 chest = target->GetTransform().Position() + Vec3{0, 1, 0};
    Entity* front = world->CreateEntity("Front");
    front->GetTransform().SetPosition(chest + Vec3{1.5f, 1.5f, 4});
    front->GetTransform().SetRotation(Math::LookRotation(chest - front->GetTransform().Position()));
    auto* a = front->AddComponent<VirtualCamera>();
    a->priority = 10;
    // Without body and aim the camera keeps the place and rotation its entity was given above.
    a->body = CameraBody::None;
    a->aim = CameraAim::None;
    VirtualCamera* b = MakeCamera("Behind", 5, {0, 5, -7});
    // This camera follows the target but has no look-at target and a fixed pitch. From its place
    // the chest is 4 down and 7 ahead, about 30 degrees below level, so a pitch of 24 leaves it
    // some 6 degrees under the centre.
    b->lookAt.Reset();
    b->aim = CameraAim::None;
    b->GetEntity().GetTransform().SetEulerAngles({24, 0, 0});
    world.Frames(2);
    ASSERT_EQ(brain->ActiveVirtualCamera(), a);

    b->priority = 20;
    world.Frames(1);
    ASSERT_TRUE(brain->IsBlending());
    for (int frame = 0; brain->IsBlending(); ++frame) {
        // The blend should take about 60 frames; the bound ends the loop if it never finishes.
        ASSERT_LT(frame, 90);
        // Viewport x and y run from 0 to 1 across the picture, and z is positive in front of the
        // camera. The margin of 0.1 keeps the chest away from the edges.
        const Vec3 v = camera->WorldToViewportPoint(chest);
        EXPECT_GT(v.z, 0) << frame;
        EXPECT_TRUE(v.x > 0.1f && v.x < 0.9f && v.y > 0.1f && v.y < 0.9f) << frame << ": (" << v.x << ", " << v.y << ")";
        world.Frames(1);
    }
    EXPECT_NEAR(glm::length(CameraPosition() - (target->GetTransform().Position() + Vec3{0, 5, -7})), 0, 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(camera->GetTransform().Rotation(), b->State().rotation)), 1, 1e-5f);
}

// The share left after t seconds is 0.01 to the power t / damping: 0.01 at the full time, 0.1 at
// half of it, and 1e-10 for a damping of 0.2 after one second. A lower bound of 0 also rules out
// overshooting.
TEST_F(CameraTest, BodyDampingConvergesAtItsRate) {
    struct Case {
        float damping, seconds, minLeft, maxLeft;  // share of the way still to go
    };
    // 99 % of the way after `damping` seconds; half the time leaves about 10 %.
    for (Case c : {Case{1, 1, 0.005f, 0.015f}, Case{1, 0.5f, 0.08f, 0.12f}, Case{0.2f, 1, 0, 1e-4f}, Case{0, 0.02f, 0, 1e-5f}}) {
        target->GetTransform().SetPosition({0, 0, 0});
        VirtualCamera* v = MakeCamera("Follow", 100);
        v->damping = Vec3(c.damping);
        world.Frames(1);  // the first frame snaps
        target->GetTransform().SetPosition({0, 0, 20});
        world.Seconds(c.seconds);
        // The camera rests 10 behind the target, so z + 10 is the way covered out of 20. A camera
        // at z = 8 has covered 18 and has 0.1 left.
        float left = (20 - (v->State().position.z + 10)) / 20;
        EXPECT_GE(left, c.minLeft) << "damping " << c.damping << " after " << c.seconds;
        EXPECT_LE(left, c.maxLeft) << "damping " << c.damping << " after " << c.seconds;
        // Removed at once, so the next case starts with its own camera as the only one.
        world->DestroyImmediate(&v->GetEntity());
    }
}

TEST_F(CameraTest, MovedCameraContinuesFromItsNewPlace) {
    VirtualCamera* v = MakeCamera("Follow", 10);
    v->damping = {1, 1, 1};
    world.Frames(2);
    v->GetTransform().SetPosition({50, 5, -10});  // placed by the game, like a spawn
    // At this damping one frame leaves 0.01 to the power 1/60, about 0.93 of the way, so x should
    // still be near 46. A camera that kept its old state would be near 0.
    world.Frames(1);
    EXPECT_GT(v->State().position.x, 40.0f) << "damped from the new place, not snapped back";
}

TEST_F(CameraTest, ExtensionOverwritesTheBodyBeforeAiming) {
    VirtualCamera* v = MakeCamera("Main", 10);
    v->GetEntity().AddComponent<PinX>();
    world.Frames(1);
    EXPECT_FLOAT_EQ(CameraPosition().x, 42.0f);
    EXPECT_FLOAT_EQ(CameraPosition().y, 5.0f);
    // From (42, 5, -10) to the origin the direction's x is -42 / 43.5, about -0.97.
    EXPECT_LT(camera->GetTransform().Forward().x, -0.9f) << "aims at the target from the pinned place";
    // The pin is not compounded by damping: with the pin off the body returns to its target.
    v->GetEntity().GetComponent<PinX>()->SetEnabled(false);
    world.Frames(1);
    EXPECT_NEAR(CameraPosition().x, 0.0f, 1e-4f);
}

TEST_F(CameraTest, RecomposerAndOffsetShapeTheFinalShot) {
    VirtualCamera* v = MakeCamera("Main", 10, {0, 0, -10});
    v->fieldOfView = 60;
    auto* re = v->GetEntity().AddComponent<VirtualCameraRecomposer>();
    auto* off = v->GetEntity().AddComponent<VirtualCameraOffset>();
    world.Frames(1);
    EXPECT_NEAR(camera->GetTransform().Forward().y, 0, 1e-4f);

    re->tilt = 10;
    re->pan = 20;
    re->zoomScale = 0.5f;
    off->offset = {1, 0, 0};
    world.Frames(1);
    Vec3 fwd = camera->GetTransform().Forward();
    EXPECT_NEAR(std::asin(fwd.y) * Math::Rad2Deg, 10.0f, 0.1f) << "positive tilt looks up";
    // With tilt 10 and pan 20, x is cos 10 * sin 20, about 0.34.
    EXPECT_GT(fwd.x, 0.3f) << "positive pan turns right";
    EXPECT_FLOAT_EQ(camera->fieldOfView, 30.0f);
    // The offset is taken along the right axis from before the pan; along the panned axis x would
    // be cos 20, about 0.94.
    EXPECT_NEAR(CameraPosition().x, 1.0f, 1e-4f) << "the offset goes along the aimed camera's right";
    // Corrections are not written back into the virtual camera: they do not pile up.
    world.Frames(5);
    EXPECT_NEAR(std::asin(camera->GetTransform().Forward().y) * Math::Rad2Deg, 10.0f, 0.1f);
}

TEST_F(CameraTest, FollowAttachmentLetsTheCameraLag) {
    VirtualCamera* v = MakeCamera("Main", 10, {0, 0, -10});
    auto* re = v->GetEntity().AddComponent<VirtualCameraRecomposer>();
    re->followAttachment = 0.5f;
    world.Frames(1);
    target->GetTransform().SetPosition({0, 0, 10});
    world.Frames(1);
    EXPECT_NEAR(v->State().position.z, -5.0f, 1e-3f) << "half of the way in one frame";
    // Halving the remaining 5 units another 30 times leaves about 5e-9.
    world.Frames(30);
    EXPECT_NEAR(v->State().position.z, 0.0f, 1e-3f);
}

TEST_F(CameraTest, TrackedDollySitsOnThePathPosition) {
    Entity* pathEntity = world->CreateEntity("Path");
    pathEntity->GetTransform().SetPosition({100, 0, 0});
    auto* path = pathEntity->AddComponent<SmoothPath>();
    path->waypoints = {{{0, 2, 0}}, {{0, 2, 10}}, {{10, 2, 20}}};
    VirtualCamera* v = MakeCamera("Fight", 10);
    v->body = CameraBody::TrackedDolly;
    v->path.Reset(path);
    // Whole path positions are way points. These are local to the path's entity, hence the added
    // 100, and the undamped camera reaches each one in a single frame.
    for (int point : {0, 1, 2}) {
        v->pathPosition = float(point);
        world.Frames(1);
        EXPECT_NEAR(glm::length(CameraPosition() - (Vec3(100, 0, 0) + path->waypoints[point].position)), 0, 1e-3f)
            << "way point " << point;
    }
}

TEST(SmoothPathTest, DistancesAndPathUnitsAgree) {
    test::TestWorld world;
    auto* path = world->CreateEntity("Path")->AddComponent<SmoothPath>();
    path->waypoints = {{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 20}}};
    EXPECT_NEAR(path->PathLength(), 20.0f, 1e-3f) << "straight line";
    // The points are 10 apart, so distance 15 is halfway along the second segment, 1.5 in path
    // units. A normalized 0.25 is distance 5, or 0.5.
    EXPECT_NEAR(path->ToPathUnits(15, PathUnits::Distance), 1.5f, 1e-3f);
    EXPECT_NEAR(path->ToPathUnits(0.25f, PathUnits::Normalized), 0.5f, 1e-3f);
    EXPECT_NEAR(path->FromPathUnits(1.5f, PathUnits::Distance), 15.0f, 1e-3f);
    EXPECT_FLOAT_EQ(path->Standardize(30, PathUnits::Distance), path->PathLength()) << "an open path clamps";
    path->looped = true;
    // Looping adds a segment from the last point back to the first, so three points span 3 path
    // units and 3.5 wraps to 0.5.
    EXPECT_NEAR(path->Standardize(3.5f, PathUnits::PathUnits), 0.5f, 1e-5f) << "a looped path wraps";
    path->waypoints.push_back({{5, 0, 25}});
    path->looped = false;
    // The new point is sqrt(50), about 7.07, from the last one, and a curve between them cannot be
    // shorter. The length must be worked out again although the vector was changed directly.
    EXPECT_GT(path->PathLength(), 20.0f + 7.0f) << "the cache follows edited way points";
}

TEST(DollyCartTest, CartRidesToTheEndOfThePath) {
    test::TestWorld world;
    auto* path = world->CreateEntity("Path")->AddComponent<SmoothPath>();
    path->waypoints = {{{0, 0, 0}}, {{0, 0, 10}}, {{10, 0, 20}}};
    Entity* cartEntity = world->CreateEntity("Cart");
    auto* cart = cartEntity->AddComponent<DollyCart>();
    cart->path.Reset(path);
    cart->speed = 10;
    world.Seconds(1.0f);
    EXPECT_NEAR(cart->position, 10.0f, 0.2f);
    EXPECT_GT(cartEntity->GetTransform().Forward().z, 0.5f) << "faces along the path";
    // The cart would have gone 40 by now, further than the path is long, so its position is held
    // at the path length.
    world.Seconds(3.0f);
    EXPECT_FLOAT_EQ(cart->position, path->PathLength()) << "stops at the end";
    EXPECT_NEAR(glm::length(cartEntity->GetTransform().Position() - Vec3(10, 0, 20)), 0, 1e-3f);
}

}  // namespace
