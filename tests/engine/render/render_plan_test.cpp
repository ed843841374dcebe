#include <gtest/gtest.h>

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
    EXPECT_EQ(shown, 1);
    r->GetTransform().SetPosition({0, 0, -10});  // behind the camera
    s.tw.Frames(2);
    EXPECT_FALSE(r->IsVisible());
    EXPECT_EQ(hidden, 1);
    r->GetTransform().SetPosition({0, 0, 10});
    s.camera->SetEnabled(false);  // no camera sees anything
    s.tw.Frames(1);
    EXPECT_FALSE(r->IsVisible());
    EXPECT_EQ(shown, 1);
}

TEST(Visibility, LayerCullDistancesAndMasks) {
    Stage s;
    MeshRenderer* near = s.Box({0, 0, 50}, nullptr, 4);
    MeshRenderer* far = s.Box({0, 0, 150}, nullptr, 4);
    MeshRenderer* other = s.Box({0, 0, 150}, nullptr, 3);
    s.camera->layerCullDistances[4] = 120;
    s.tw.Frames(1);
    EXPECT_TRUE(near->IsVisible());
    EXPECT_FALSE(far->IsVisible());
    EXPECT_TRUE(other->IsVisible());  // 0 = up to the far plane
    s.camera->cullingMask = ~(1u << 3);
    s.tw.Frames(1);
    EXPECT_FALSE(other->IsVisible());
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
    ASSERT_EQ(p.opaque.size(), 3u);
    EXPECT_EQ(p.opaque[0].material, red.get());
    EXPECT_EQ(p.opaque[0].instanceCount, 10u);
    EXPECT_EQ(p.opaque[1].instanceCount, 4u);
    EXPECT_TRUE(p.opaque[2].mirrored);
    EXPECT_EQ(p.opaque[2].instanceCount, 1u);
    EXPECT_EQ(p.visibleRenderers, 17u);
    ASSERT_EQ(p.transparent.size(), 2u);
    EXPECT_EQ(p.instances[p.transparent[0].firstInstance], farGlass->DrawMatrix());
    EXPECT_EQ(p.instances[p.transparent[1].firstInstance], nearGlass->DrawMatrix());
    EXPECT_TRUE(p.lighting.sunOn);
    EXPECT_TRUE(p.lighting.shadows);
    std::uint32_t casters = 0;
    for (auto& g : p.shadowCasters) casters += g.instanceCount;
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
    settings->sun = chosen;
    settings->fog = true;
    settings->fogColor = {0.1f, 0.2f, 0.3f, 1};
    EXPECT_EQ(RenderSettings::Current(), settings);
    const FramePlan& p = s.System().Plan(*s.camera);
    EXPECT_NEAR(p.lighting.sunDirection.y, -1, 1e-5);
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
