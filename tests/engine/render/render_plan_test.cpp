/*
 * Checks what the render system decides to draw, without needing a window. Small worlds of boxes,
 * cameras and lights are built, then either frames are stepped to update visibility or a plan is
 * requested directly for one camera. The plan holds groups of instances, transparent draws, shadow
 * casters and lighting, and the tests read these back. Billboards are covered too: they gather in
 * static lists that a frame empties.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/billboards.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/text_mesh.h"
#include "support/test_world.h"

using namespace engine;

namespace {
// A world with one tagged camera that keeps its default placement, so boxes at positive z are in
// front of it and those at negative z behind. The camera pointer is borrowed from the world.
struct Stage {
    test::TestWorld tw;
    Camera* camera = nullptr;
    Stage() {
        Entity* c = tw->CreateEntity("Camera");
        c->SetTag("MainCamera");
        camera = c->AddComponent<Camera>();
    }
    MeshRenderer* Box(const Vec3& p, std::shared_ptr<Material> m = nullptr, int layer = 0) {
        Entity* e = tw->CreateEntity("Box");
        e->SetLayer(layer);
        e->GetTransform().SetPosition(p);
        auto* r = e->AddComponent<MeshRenderer>();
        r->SetMesh(PrimitiveType::Box);
        // Without a material argument each box gets a new material of its own. Tests that expect
        // boxes to share a group pass the same material in.
        r->SetSharedMaterial(m ? m : Material::Create(ShaderType::Lit));
        return r;
    }
    RenderSystem& System() { return *tw->GetSystem<RenderSystem>(); }
};
}  // namespace

TEST(Visibility, FollowsTheCamerasHeadlessAndRaisesEventsOnChange) {
    Stage s;
    MeshRenderer* r = s.Box({0, 0, 10});
    int shown = 0, hidden = 0;
    r->becameVisible.Subscribe([&] { ++shown; });
    r->becameInvisible.Subscribe([&] { ++hidden; });
    s.tw.Frames(2);
    EXPECT_TRUE(r->IsVisible());
    // Two frames ran with the box in view, yet the event fired once: it marks the change, not the
    // state.
    EXPECT_EQ(shown, 1);
    r->GetTransform().SetPosition({0, 0, -10});  // behind the camera
    s.tw.Frames(2);
    EXPECT_FALSE(r->IsVisible());
    EXPECT_EQ(hidden, 1);
    r->GetTransform().SetPosition({0, 0, 10});
    s.camera->SetEnabled(false);  // no camera sees anything
    s.tw.Frames(1);
    EXPECT_FALSE(r->IsVisible());
    // The box is back in front, but with the camera off it never became visible again, so the
    // count stays at 1.
    EXPECT_EQ(shown, 1);
}

TEST(Visibility, LayerCullDistancesAndMasks) {
    Stage s;
    MeshRenderer* near = s.Box({0, 0, 50}, nullptr, 4);
    MeshRenderer* far = s.Box({0, 0, 150}, nullptr, 4);
    MeshRenderer* other = s.Box({0, 0, 150}, nullptr, 3);
    // The limit applies to layer 4 alone: the box at 50 passes, the one at 150 is dropped.
    s.camera->layerCullDistances[4] = 120;
    s.tw.Frames(1);
    EXPECT_TRUE(near->IsVisible());
    EXPECT_FALSE(far->IsVisible());
    EXPECT_TRUE(other->IsVisible());  // 0 = up to the far plane
    // Clears bit 3 and leaves every other layer on.
    s.camera->cullingMask = ~(1u << 3);
    s.tw.Frames(1);
    EXPECT_FALSE(other->IsVisible());
}

TEST(Visibility, OnlyWatchedRenderersAreWorkedOut) {
    Stage s;
    for (int i = 0; i < 50; ++i) s.Box({float(i % 5) - 2, 0, float(i)});
    MeshRenderer* asked = s.Box({0, 0, 10});
    s.tw.Frames(2);
    EXPECT_EQ(s.System().WatchedCount(), 0u);
    // Asking does two things: it works out the answer at once and puts the renderer on the watch
    // list, which the frames from then on keep up to date.
    EXPECT_TRUE(asked->IsVisible()) << "the first question is answered on the spot";
    EXPECT_EQ(s.System().WatchedCount(), 1u);
    asked->GetTransform().SetPosition({0, 0, -10});
    s.tw.Frames(1);
    EXPECT_FALSE(asked->IsVisible());
    asked->SetEnabled(false);
    // A disabled renderer leaves the count, but enabling it again is enough to resume watching,
    // without a new question in between.
    EXPECT_EQ(s.System().WatchedCount(), 0u);
    asked->GetTransform().SetPosition({0, 0, 10});
    asked->SetEnabled(true);
    s.tw.Frames(1);
    EXPECT_TRUE(asked->IsVisible()) << "still watched after being switched off and on";
}

// The grid only narrows the walk: planning through it gives exactly what a walk over every
// renderer gives, as the camera runs down a long track and things move, change layer and grow.
TEST(FramePlan, TheGridPlansWhatAWalkOverEveryRendererPlans) {
    Stage s;
    s.camera->farClipPlane = 300;
    s.camera->layerCullDistances.assign(32, 120.0f);
    s.camera->layerCullDistances[4] = 0;  // up to the far plane
    Entity* sun = s.tw->CreateEntity("Sun");
    sun->GetTransform().SetEulerAngles({35, 60, 0});
    sun->AddComponent<Light>();
    auto red = Material::Create(ShaderType::Lit, {1, 0, 0, 1});
    auto glass = Material::Create(ShaderType::Unlit);
    glass->transparent = true;
    // The fixed seed repeats the same layout and moves on each run, so a failing step can be
    // reproduced.
    std::mt19937 rng(7);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<MeshRenderer*> boxes;
    // Layers go by i % 3: 4, 6, then 0. Multiples of 9 are glass and also multiples of 3, so the
    // glass boxes all start on layer 4, which has no cull distance of its own.
    for (int i = 0; i < 700; ++i) {
        MeshRenderer* r = s.Box({uniform(-30, 30), uniform(-6, 6), uniform(-100, 3000)}, i % 9 ? red : glass,
                                (i % 3 == 0) ? 4 : (i % 3 == 1 ? 6 : 0));
        // The first test wins for multiples of 50, which are multiples of 5 as well: box 50
        // becomes 60 wide, box 55 becomes 28 by 28.
        if (i % 50 == 0) r->GetTransform().SetLocalScale({60, 1, 3});  // wider than a cell
        else if (i % 5 == 0) r->GetTransform().SetLocalScale({28, 1, 28});  // reaching well into the next cells
        if (i % 7 == 0) r->castShadows = false;
        boxes.push_back(r);
    }
    auto sameAsWalk = [&](const char* when) {
        RenderSystem& rs = s.System();
        const FramePlan& grid = rs.Plan(*s.camera);
        FramePlanner walker;
        FramePlan walk;
        // The walk is handed the grid plan's lighting, so both plans work from the same sun and
        // shadow cascades and can differ only in which renderers they find.
        walker.Build(rs.Renderers(), *s.camera, grid.lighting, Time::FrameCount(), walk);
        EXPECT_EQ(grid.visibleRenderers, walk.visibleRenderers) << when;
        // Whole lists are compared, so the order of the instances must match as well as their
        // number.
        EXPECT_EQ(grid.instances, walk.instances) << when;
        EXPECT_EQ(grid.shadowInstances, walk.shadowInstances) << when;
        // Stops this comparison when the sizes differ, since the loop below uses one index for
        // both lists.
        ASSERT_EQ(grid.opaque.size(), walk.opaque.size()) << when;
        for (std::size_t g = 0; g < walk.opaque.size(); ++g) EXPECT_EQ(grid.opaque[g].instanceCount, walk.opaque[g].instanceCount);
        EXPECT_EQ(grid.transparent.size(), walk.transparent.size()) << when;
        // Two empty plans would agree as well, so each step must see something.
        EXPECT_GT(walk.visibleRenderers, 0u) << when;
    };
    sameAsWalk("at the start");
    for (int step = 1; step <= 40; ++step) {
        // The camera advances 70 a step and ends at z = 2800, within the stretch from -100 to 3000
        // where boxes are scattered.
        s.camera->GetTransform().SetPosition({uniform(-5, 5), 3, step * 70.0f});
        s.camera->GetTransform().SetEulerAngles({uniform(0, 20), uniform(-40, 40), 0});
        // Thirty picks give eight moves, eight layer changes, seven mesh swaps and seven shifts.
        // The same box may be picked more than once in a step.
        for (int k = 0; k < 30; ++k) {
            MeshRenderer* r = boxes[std::uniform_int_distribution<std::size_t>(0, boxes.size() - 1)(rng)];
            switch (k % 4) {
                case 0: r->GetTransform().SetPosition({uniform(-30, 30), uniform(-6, 6), uniform(-100, 3000)}); break;
                // Layer 4 becomes 6 and everything else becomes 4, so boxes that began on layer 0
                // do not return to it.
                case 1: r->GetEntity().SetLayer(r->GetEntity().Layer() == 4 ? 6 : 4); break;
                case 2: r->SetMesh(PrimitiveType::Plane); break;  // ten times the box
                case 3: r->GetTransform().Translate({0, 0, 40}, Space::World); break;
            }
        }
        s.tw.Frames(1);
        // Every other step without shadows: the camera's own reach, without the cascades' boxes.
        QualitySettings::SetShadows(step % 2 ? ShadowQuality::Disable : ShadowQuality::HardOnly);
        sameAsWalk(("step " + std::to_string(step)).c_str());
    }
}

TEST(FramePlan, InstancesShareGroupsAndTransparentSortsFarToNear) {
    Stage s;
    auto red = Material::Create(ShaderType::Lit, {1, 0, 0, 1});
    auto blue = Material::Create(ShaderType::Lit, {0, 0, 1, 1});
    auto glass = Material::Create(ShaderType::Unlit);
    glass->transparent = true;
    for (int i = 0; i < 10; ++i) s.Box({float(i) - 5, 0, 20}, red);
    for (int i = 0; i < 4; ++i) s.Box({float(i) - 2, 2, 20}, blue);
    s.Box({0, 0, -20}, red);  // behind
    s.Box({0, -2, 20}, red)->GetTransform().SetLocalScale({-1, 1, 1});  // mirrored: its own group
    MeshRenderer* nearGlass = s.Box({0, 1, 8}, glass);
    MeshRenderer* farGlass = s.Box({0, 1, 30}, glass);
    Entity* sun = s.tw->CreateEntity("Sun");
    sun->GetTransform().SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>();

    const FramePlan& p = s.System().Plan(*s.camera);
    // One group each for red, blue and mirrored red. The mirrored box shares mesh and material
    // with the red ones but is still kept apart.
    ASSERT_EQ(p.opaque.size(), 3u);
    EXPECT_EQ(p.opaque[0].material, red.get());
    EXPECT_EQ(p.opaque[0].instanceCount, 10u);
    EXPECT_EQ(p.opaque[1].instanceCount, 4u);
    EXPECT_TRUE(p.opaque[2].mirrored);
    EXPECT_EQ(p.opaque[2].instanceCount, 1u);
    // 10 red, 4 blue, 1 mirrored and 2 glass make 17; the box behind the camera is left out.
    EXPECT_EQ(p.visibleRenderers, 17u);
    ASSERT_EQ(p.transparent.size(), 2u);
    // A group refers to its matrices by an index into the plan's common instance list. The glass
    // at z = 30 comes before the one at z = 8, so blending runs from back to front.
    EXPECT_EQ(p.instances[p.transparent[0].firstInstance], farGlass->DrawMatrix());
    EXPECT_EQ(p.instances[p.transparent[1].firstInstance], nearGlass->DrawMatrix());
    EXPECT_TRUE(p.lighting.sunOn);
    EXPECT_TRUE(p.lighting.shadows);
    std::uint32_t casters = 0;
    for (auto& g : p.shadowCasters) casters += g.instanceCount;
    // A lower bound, because a renderer outside the view may still cast a shadow into it.
    EXPECT_GE(casters, 17u);

    QualitySettings::SetShadows(ShadowQuality::Disable);
    const FramePlan& off = s.System().Plan(*s.camera);
    EXPECT_FALSE(off.lighting.shadows);
    EXPECT_TRUE(off.shadowCasters.empty());
    sun->GetComponent<Light>()->SetEnabled(false);
    EXPECT_FALSE(s.System().Plan(*s.camera).lighting.sunOn);
}

TEST(FramePlan, RenderSettingsSunAndFog) {
    Stage s;
    Entity* a = s.tw->CreateEntity("A");
    a->AddComponent<Light>();
    Entity* b = s.tw->CreateEntity("B");
    b->GetTransform().SetEulerAngles({90, 0, 0});
    Light* chosen = b->AddComponent<Light>();
    chosen->intensity = 2;
    auto* settings = s.tw->CreateEntity("Settings")->AddComponent<RenderSettings>();
    // Two lights exist, and the one named here must be used although the other was created first.
    settings->sun = chosen;
    settings->fog = true;
    settings->fogColor = {0.1f, 0.2f, 0.3f, 1};
    EXPECT_EQ(RenderSettings::Current(), settings);
    const FramePlan& p = s.System().Plan(*s.camera);
    // A pitch of 90 degrees turns the light straight down.
    EXPECT_NEAR(p.lighting.sunDirection.y, -1, 1e-5);
    // The intensity is already multiplied into the plan's sun colour, here doubling it.
    EXPECT_NEAR(p.lighting.sunColor.x, chosen->color.r * 2, 1e-5);
    EXPECT_TRUE(p.lighting.fog);
    EXPECT_EQ(p.lighting.fogColor, Vec3(0.1f, 0.2f, 0.3f));
}

TEST(Billboards, SubmittedItemsLastOneFrame) {
    Stage s;
    Billboard items[2] = {{{0, 1, 5}, 0.5f, {1, 0, 0, 1}}, {{1, 1, 5}, 0.5f, {0, 1, 0, 1}}};
    Billboards::Submit(nullptr, items, 2);
    Billboards::Submit(nullptr, items, 0);  // nothing to draw: no batch
    ASSERT_EQ(Billboards::Batches().size(), 1u);
    EXPECT_EQ(Billboards::Batches()[0].count, 2u);
    EXPECT_EQ(Billboards::Items()[1].color, (Color{0, 1, 0, 1}));
    s.tw.Frames(1);
    EXPECT_TRUE(Billboards::Batches().empty());
    EXPECT_TRUE(Billboards::Items().empty());
}
