/*
 * Checks the camera's mapping between world and screen points, the choice of the main camera and
 * the effect of a screen size change. The tests build their cameras from a shared case table in a
 * fresh TestWorld, whose screen is 540 by 960 until a test resizes it. Screen points carry depth
 * in z.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "support/test_world.h"

using namespace engine;

namespace {
struct CameraCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    float fov;
    Vec4 rect;
};

const CameraCase cases[] = {
    {"level", {0, 0, 0}, {0, 0, 0}, 60, {0, 0, 1, 1}},
    {"chase", {0, 5, -8}, {22, 0, 0}, 55, {0, 0, 1, 1}},
    {"turned", {3, 2, 1}, {10, 130, 5}, 80, {0, 0, 1, 1}},
    {"viewport", {-1, 4, -3}, {30, -20, 0}, 45, {0.25f, 0.5f, 0.5f, 0.5f}},
};

Camera& MakeCamera(World& w, const CameraCase& c) {
    Entity* e = w.CreateEntity("Camera");
    e->GetTransform().SetPosition(c.position);
    e->GetTransform().SetEulerAngles(c.euler);
    auto* cam = e->AddComponent<Camera>();
    cam->fieldOfView = c.fov;
    cam->rect = c.rect;
    return *cam;
}
}  // namespace

TEST(Camera, ScreenAndWorldPointsRoundTrip) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld tw;
        Camera& cam = MakeCamera(tw.World(), c);
        // Pixel corner of the camera's viewport: the rect {0.25, 0.5, 0.5, 0.5} starts at 135,
        // 480. Screen points count from the screen's corner, not the viewport's, so it is added to
        // each sample.
        float x0 = c.rect.x * 540, y0 = c.rect.y * 960;
        for (Vec3 s : {Vec3{x0 + 10, y0 + 20, 1}, Vec3{x0 + cam.PixelWidth() * 0.5f, y0 + cam.PixelHeight() * 0.5f, 7},
                       Vec3{x0 + cam.PixelWidth() - 3, y0 + cam.PixelHeight() - 5, 40}}) {
            Vec3 world = cam.ScreenToWorldPoint(s);
            Vec3 back = cam.WorldToScreenPoint(world);
            EXPECT_NEAR(back.x, s.x, 1e-2f);
            EXPECT_NEAR(back.y, s.y, 1e-2f);
            // The tolerance grows with depth, from 0.001 at z 1 to 0.04 at z 40, as float error
            // does.
            EXPECT_NEAR(back.z, s.z, 1e-3f * s.z);
            // The ray through the point passes through it.
            ScreenRay ray = cam.ScreenPointToRay({s.x, s.y});
            // Projects the world point onto the ray, which gives the nearest point on it provided
            // `direction` has unit length.
            Vec3 onRay = ray.origin + ray.direction * glm::dot(world - ray.origin, ray.direction);
            EXPECT_NEAR(glm::length(onRay - world), 0.0f, 1e-3f * s.z);
        }
    }
}

TEST(Camera, ViewIsLeftHandedWithOriginBottomLeft) {
    test::TestWorld tw;
    Camera& cam = MakeCamera(tw.World(), cases[0]);
    Vec3 centre = cam.WorldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 270, 1e-3);
    EXPECT_NEAR(centre.y, 480, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    EXPECT_GT(cam.WorldToScreenPoint({1, 0, 10}).x, 270);  // +x is right on screen
    EXPECT_GT(cam.WorldToScreenPoint({0, 1, 10}).y, 480);  // +y is up, origin at the bottom
    EXPECT_LT(cam.WorldToScreenPoint({0, 0, -10}).z, 0);   // behind: negative depth
    // The top edge of the screen lies half the field of view above the axis.
    Vec3 top = cam.ScreenToWorldPoint({270, 960, 10});
    // This camera's field of view is 60 degrees, so at depth 10 the edge lies at y 5.77.
    EXPECT_NEAR(std::atan2(top.y, top.z) * Math::Rad2Deg, 30, 1e-3);
}

TEST(Camera, MainIsTheTaggedCameraElseTheFirst) {
    test::TestWorld tw;
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = MakeCamera(tw.World(), cases[0]);
    EXPECT_EQ(Camera::Main(), &first);
    Camera& tagged = MakeCamera(tw.World(), cases[1]);
    tagged.GetEntity().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &tagged);
    // A disabled camera does not count even with the tag, so the choice falls back to the first.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &first);
}

TEST(Camera, ScreenSizeFollowsTheWorld) {
    test::TestWorld tw;
    Camera& cam = MakeCamera(tw.World(), cases[0]);
    // Resized after the camera exists, so a size remembered at creation would still give 270, 480.
    tw->SetScreenSize(1080, 1920);
    Vec3 centre = cam.WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 540, 1e-3);
    EXPECT_NEAR(centre.y, 960, 1e-3);
}
