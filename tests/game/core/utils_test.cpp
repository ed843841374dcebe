/*
 * Checks number-range mapping, ground headings, the pointer test and the camera shake. The first
 * two are pure functions run over tables of cases and need no world. The others each build their
 * own world, and the shake is followed through the updater entity that carries it, which has to
 * vanish when the shake ends.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "game/core/scheduling.h"
#include "game/core/utils.h"
#include "support/game_test_world.h"

namespace {

using game::ExtensionMethods;
using game::UtilsClass;

TEST(RemapTest, UnclampedAndClampedVariants) {
    struct Case {
        float value, from1, to1, from2, to2, unclamped, clamped;
    };
    // Both variants place the value as a fraction of the source range and apply it to the target:
    // 2 in [10, 0] is (2 - 10) / (0 - 10) = 0.8, so 80 in [0, 100]. Only the extension variant
    // then limits the result.
    const Case cases[] = {
        {15, 0, 10, 0, 1, 1.5f, 1},
        {5, 0, 10, 0, 1, 0.5f, 0.5f},
        {-5, 0, 10, 0, 1, -0.5f, 0},
        {5, 0, 10, 1, 0, 0.5f, 0.5f},   // falling target range
        {15, 0, 10, 1, 0, -0.5f, 0},    // clamped to [min, max] whatever the direction
        {-5, 0, 10, 1, 0, 1.5f, 1},
        {2, 10, 0, 0, 100, 80, 80},     // falling source range
        {3, 1, 3, -4, 4, 4, 4},
        {7, 7, 7, 2, 9, 2, 2},          // zero-width source range: the start of the target
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(UtilsClass::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.unclamped)
            << c.value << " in [" << c.from1 << ", " << c.to1 << "] -> [" << c.from2 << ", " << c.to2 << "]";
        EXPECT_FLOAT_EQ(ExtensionMethods::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.clamped)
            << c.value << " in [" << c.from1 << ", " << c.to1 << "] -> [" << c.from2 << ", " << c.to2 << "]";
    }
}

TEST(HeadingTest, AngleOfAGroundDirection) {
    struct Case {
        engine::Vec3 dir;
        float degrees;
    };
    // The heading starts at +z and grows towards +x, with height ignored. (-3, 0, 3) is -45
    // degrees, wrapped to 315; a vector with no ground part gives 0.
    const Case cases[] = {
        {{0, 0, 1}, 0},   {{1, 0, 0}, 90},   {{0, 0, -1}, 180}, {{-1, 0, 0}, 270},
        {{1, 5, 1}, 45},  {{-3, 0, 3}, 315}, {{0, 0, 0}, 0},    {{0, 2, 0}, 0},
    };
    for (const auto& c : cases) {
        float a = UtilsClass::GetAngleFromVectorFloat(c.dir);
        EXPECT_NEAR(a, c.degrees, 1e-3f) << c.dir.x << "," << c.dir.y << "," << c.dir.z;
        // A tiny negative angle would pass the tolerance above, so the half-open range is checked
        // separately.
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 360);
    }
}

TEST(PointerOverUiTest, FalseWithoutAnyInterface) {
    test::GameTestWorld world;
    EXPECT_FALSE(UtilsClass::IsPointerOverUI());
}

TEST(CameraShakeTest, JittersWithinItsIntensityOnRealTimeAndPutsTheCameraBack) {
    test::GameTestWorld world;
    auto* e = world->CreateEntity("Main Camera");
    e->SetTag("MainCamera");
    e->AddComponent<engine::Camera>();
    const engine::Vec3 home{1, 2, -10};
    e->GetTransform().SetPosition(home);

    engine::Time::SetTimeScale(0);  // the shake runs on real time
    UtilsClass::ShakeCamera(0.1f, 0.1f);
    bool moved = false;
    // Five frames are 0.083 s, still inside the 0.1 s shake. The offset must stay in the x/y plane
    // and within the intensity as a radius, not per axis.
    for (int i = 0; i < 5; ++i) {
        world.Frames(1);
        engine::Vec3 d = e->GetTransform().Position() - home;
        EXPECT_NEAR(d.z, 0, 1e-5f);
        EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y), 0.1f + 1e-5f);
        // Collected over all five frames, since a single random offset may be close to zero.
        moved |= std::abs(d.x) + std::abs(d.y) > 1e-4f;
    }
    EXPECT_TRUE(moved);
    // Eight frames make 0.133 s, past the end, so the position must be restored.
    world.Frames(3);
    engine::Vec3 after = e->GetTransform().Position();
    EXPECT_NEAR(after.x, home.x, 1e-5f);
    EXPECT_NEAR(after.y, home.y, 1e-5f);
    EXPECT_EQ(world->Find("FunctionUpdater Object CAMERA_SHAKE"), nullptr);
}

// With nothing to move, the updater must still finish instead of staying in the world.
TEST(CameraShakeTest, WithoutACameraItStillEnds) {
    test::GameTestWorld world;
    UtilsClass::ShakeCamera(0.1f, 0.1f);
    world.Frames(10);
    EXPECT_EQ(world->Find("FunctionUpdater Object CAMERA_SHAKE"), nullptr);
}

}  // namespace
