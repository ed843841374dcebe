/*
 * Checks how the shadow cascades are fitted to the camera's view. A rig places a camera and fits
 * the cascades for a fixed sun, and the tests project world points through the resulting matrices.
 * One test checks that each cascade encloses its depth slice, the other that moving the camera
 * shifts the shadow maps by whole texels without resizing them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/shadow_fit.h"
#include "support/test_world.h"

using namespace engine;

namespace {
struct Rig {
    test::TestWorld tw;
    Camera* cam = nullptr;
    Rig() {
        Entity* e = tw.World().CreateEntity("Camera");
        e->GetTransform().SetPosition({0.3f, 5, -7});
        e->GetTransform().SetEulerAngles({25, 4, 0});
        cam = e->AddComponent<Camera>();
        cam->farClipPlane = 300;
    }
    // Fits to a shadow distance of 45, which is where the last cascade ends, with maps 2048 texels
    // wide.
    ShadowCascades Fit() const { return FitShadowCascades(*cam, cam->ViewMatrix(), Sun(), 45, 2048); }
    static Vec3 Sun() { return Math::Normalized(Vec3{0.5f, -0.8f, 0.35f}); }
};

// A world point in a cascade's shadow-map texels.
Vec2 Texel(const ShadowCascades& s, int c, const Vec3& p) {
    Vec4 q = s.viewProjection[static_cast<std::size_t>(c)] * Vec4(p, 1);
    // Takes -1..1 to 0..1 and then to texels, so the middle of the map, 0, lands on 1024.
    return (Vec2(q) / q.w * 0.5f + 0.5f) * 2048.0f;
}
}  // namespace

TEST(ShadowFit, EachCascadeHoldsItsSliceOfTheView) {
    Rig rig;
    ShadowCascades s = rig.Fit();
    EXPECT_NEAR(s.end[1], 45, 1e-4);
    EXPECT_GT(s.end[0], 5);
    EXPECT_LT(s.end[0], 20);
    EXPECT_LT(s.texelSize[0], s.texelSize[1]);
    EXPECT_LT(s.texelSize[0], 0.01f);  // sharp enough near the heroine
    Mat4 toWorld = glm::inverse(rig.cam->ViewMatrix());
    // Half the view's height at depth 1; multiplied by z it gives the half height at that depth,
    // and the aspect ratio widens it for x.
    float t = std::tan(rig.cam->fieldOfView * 0.5f * Math::Deg2Rad);
    float from = rig.cam->nearClipPlane;
    for (int c = 0; c < ShadowCascades::Count; ++c) {
        float to = s.end[static_cast<std::size_t>(c)];
        // Samples the near, middle and far depth of the slice, with nine points across the view at
        // each.
        for (float z : {from, (from + to) / 2, to})
            for (float sx : {-1.f, 0.f, 1.f})
                for (float sy : {-1.f, 0.f, 1.f}) {
                    Vec3 p = Vec3(toWorld * Vec4(sx * t * rig.cam->Aspect() * z, sy * t * z, z, 1));
                    Vec4 q = s.viewProjection[static_cast<std::size_t>(c)] * Vec4(p, 1);
                    Vec3 ndc = Vec3(q) / q.w;
                    EXPECT_LE(std::fabs(ndc.x), 1.0f) << c << " z " << z;
                    EXPECT_LE(std::fabs(ndc.y), 1.0f) << c << " z " << z;
                    EXPECT_LE(std::fabs(ndc.z), 1.0f) << c << " z " << z;
                }
        // The next slice starts where this one ended, so no depth between them goes unchecked.
        from = to;
    }
    // A caster towards the sun outside the view still reaches the near cascade.
    EXPECT_TRUE(s.Reaches(rig.cam->GetTransform().Position() + Vec3{0, 0, 4} - Rig::Sun() * 30.0f, Vec3(0.5f)));
    EXPECT_FALSE(s.Reaches({0, 0, -400}, Vec3(1)));
}

// While the camera runs and turns, the shadow-map texels stay on the same world grid and keep their
// size: shadow edges do not crawl or shimmer.
TEST(ShadowFit, CascadesMoveInWholeTexelsAndKeepTheirSize) {
    Rig rig;
    ShadowCascades a = rig.Fit();
    const Vec3 probe{1.3f, 0, 6.2f};
    for (Vec3 step : {Vec3{0.0037f, 0, 0}, Vec3{0, 0, 0.5f}, Vec3{-0.21f, 0.05f, 1.7f}}) {
        rig.cam->GetTransform().SetPosition(rig.cam->GetTransform().Position() + step);
        ShadowCascades b = rig.Fit();
        for (int c = 0; c < ShadowCascades::Count; ++c) {
            EXPECT_FLOAT_EQ(b.texelSize[static_cast<std::size_t>(c)], a.texelSize[static_cast<std::size_t>(c)]);
            // The probe is fixed in the world, so its shift is the movement of the texel grid. A
            // shift of 3.01 passes and 3.4 fails.
            Vec2 shift = Texel(b, c, probe) - Texel(a, c, probe);
            EXPECT_NEAR(shift.x, std::round(shift.x), 0.02f) << c;
            EXPECT_NEAR(shift.y, std::round(shift.y), 0.02f) << c;
        }
        // Each fit is compared with the one before it, while the camera's steps add up.
        a = b;
    }
    rig.cam->GetTransform().SetEulerAngles({25, 37, 0});
    ShadowCascades turned = rig.Fit();
    for (int c = 0; c < ShadowCascades::Count; ++c)
        EXPECT_FLOAT_EQ(turned.texelSize[static_cast<std::size_t>(c)], a.texelSize[static_cast<std::size_t>(c)]);
}
