// Drawing through a real window and GL context. Skips itself without a display; ./test runs it
// under Xvfb with Mesa's software renderer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/content/boot.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/window.h"
#include "support/test_world.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

using namespace engine;

namespace {
// An empty DISPLAY counts as none. WAYLAND_DISPLAY is not looked at, so the window tests skip when
// only that one is set.
bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// A world that asks for a real window and has the game's content booted. The constructor uses
// EXPECT because ASSERT returns from the function, which a constructor does not allow. Opening the
// window may still fail, so tests check HasWindow() before they draw.
struct WindowWorld {
    std::unique_ptr<World> world;
    RenderSystem* rs = nullptr;
    WindowWorld() {
        WorldOptions o;
        o.headless = false;
        world = std::make_unique<World>(o);
        std::string error;
        EXPECT_TRUE(BootContent(*world, &error)) << error;
        rs = world->GetSystem<RenderSystem>();
    }
};

// Pixels as four bytes each, row by row from the top. At() does no range check, so callers keep x
// and y inside the picture.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    const std::uint8_t* At(int x, int y) const { return &px[static_cast<std::size_t>((y * w + x) * 4)]; }
};

// Asks for four channels whatever the file holds, which is why the size is w * h * 4. If the file
// cannot be read the pixels stay empty, so callers check the size before they look at any.
Image ReadPng(const std::string& path) {
    Image img;
    int n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &img.w, &img.h, &n, 4);
    if (data) {
        img.px.assign(data, data + static_cast<std::size_t>(img.w) * img.h * 4);
        stbi_image_free(data);
    }
    return img;
}
}  // namespace

TEST(RenderWindow, ShowcaseScreenshotShowsSkyGroundAndPrimitives) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    WindowWorld ww;
    if (!ww.rs->HasWindow()) GTEST_SKIP() << "no GL 3.3 context here";
    auto list = ww.world->BuildList();
    list.push_back("scenes/showcase.json");
    ww.world->SetBuildList(list);
    // The scene was appended to the build list, so its index is the last one.
    ASSERT_TRUE(ww.world->LoadScene(static_cast<int>(list.size()) - 1));
    ww.world->StepFrames(3);
    std::string path = test::MakeTempDir("shot") + "/shot.png";
    ASSERT_TRUE(ww.rs->RequestScreenshot(path));
    // The request only queues the picture; the next frame draws and writes it, after which nothing
    // is pending.
    ww.world->StepFrames(1);
    EXPECT_FALSE(ww.rs->ScreenshotPending());
    Image img = ReadPng(path);
    ASSERT_EQ(img.w, 540);
    ASSERT_EQ(img.h, 960);

    // Sky at the top is bluish, and the red box is red where the camera puts it.
    const std::uint8_t* sky = img.At(270, 5);
    EXPECT_GT(sky[2], sky[0]);
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    Vec3 box = cam->WorldToScreenPoint({-2.6f, 0.75f, 1.5f});
    // Screen points count y from the bottom and image rows from the top, hence the flip.
    const std::uint8_t* red = img.At(int(box.x), 960 - int(box.y));
    // Red must lead green by more than 60 of 255, which a grey or weakly tinted surface would not
    // reach.
    EXPECT_GT(red[0], red[1] + 60) << int(red[0]) << "," << int(red[1]) << "," << int(red[2]);
    EXPECT_GT(ww.rs->Backend()->FrameStats().shadowDrawCalls, 0);
    EXPECT_TRUE(ww.world->GetSystem<RenderSystem>()->LastPlan().lighting.fog);

    // A path that cannot be written is reported; the game goes on.
    std::vector<std::string> errors;
    int token = Log::AddListener([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Error) errors.emplace_back(t);
    });
    // The request itself succeeds even for this path; the failure shows up only when a frame tries
    // to write the file.
    ASSERT_TRUE(ww.rs->RequestScreenshot("/nonexistent-folder/shot.png"));
    ww.world->StepFrames(2);
    // Removed before the checks below, whose early return would leave a listener holding a
    // reference to the destroyed vector.
    Log::RemoveListener(token);
    // Two frames ran but there is one error, so a failed picture is not tried again.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot write \"/nonexistent-folder/shot.png\""), std::string::npos) << errors[0];
}

// A low sun over a plain floor is where shadows go wrong: dark speckles on lit surfaces (acne) and
// shadows that start a hand's width away from what casts them (peter-panning). Soft edges ramp.
TEST(RenderWindow, ShadowsHaveNoAcneAndTouchTheirCasters) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    WindowWorld ww;
    if (!ww.rs->HasWindow()) GTEST_SKIP() << "no GL 3.3 context here";
    Entity* camera = ww.world->CreateEntity("Camera");
    camera->GetTransform().SetPosition({2.6f, 3.5f, -4.2f});
    camera->GetTransform().SetEulerAngles({32, -28, 0});
    auto* cam = camera->AddComponent<Camera>();
    Entity* sun = ww.world->CreateEntity("Sun");
    sun->GetTransform().SetEulerAngles({22, 60, 0});
    auto* light = sun->AddComponent<Light>();
    light->shadows = LightShadows::Soft;
    // Everything gets the same grey, so differences in brightness come from light and shadow and
    // not from the material.
    auto plain = [&](const char* name, PrimitiveType mesh, Vec3 position, Vec3 scale) {
        Entity* e = ww.world->CreateEntity(name);
        e->GetTransform().SetPosition(position);
        e->GetTransform().SetLocalScale(scale);
        auto* r = e->AddComponent<MeshRenderer>();
        r->SetMesh(mesh);
        r->SetSharedMaterial(Material::Create(ShaderType::Lit, {0.8f, 0.8f, 0.8f, 1}));
        return e;
    };
    // The plane is 10 wide, so a scale of 2 makes a floor of 20 by 20, centred on z = 3.
    plain("Floor", PrimitiveType::Plane, {0, 0, 3}, {2, 1, 2});
    // At height 0.5 the unit box stands exactly on the floor, so any gap before its shadow comes
    // from the shadow mapping.
    plain("Box", PrimitiveType::Box, {0, 0.5f, 0}, {1, 1, 1});
    ww.world->StepFrames(2);
    std::string path = test::MakeTempDir("shadows") + "/shot.png";
    ASSERT_TRUE(ww.rs->RequestScreenshot(path));
    ww.world->StepFrames(1);
    Image img = ReadPng(path);
    ASSERT_EQ(img.w, 540);
    // Brightness, from 0 to 255, of the pixel where a world point appears. It does not test
    // whether something nearer covers the point, so the sampled points must be in the camera's
    // plain view.
    auto luma = [&](Vec3 world) {
        Vec3 s = cam->WorldToScreenPoint(world);
        int x = int(s.x), y = img.h - 1 - int(s.y);
        if (x < 0 || y < 0 || x >= img.w || y >= img.h) ADD_FAILURE() << "off screen: " << world.x << "," << world.y << "," << world.z;
        // A point off the screen has already been reported as a failure; clamping keeps the read
        // inside the picture so the test can go on.
        const std::uint8_t* p = img.At(std::clamp(x, 0, img.w - 1), std::clamp(y, 0, img.h - 1));
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
    };
    // Lit floor away from every shadow, and the sun-facing round of the ball: even, no speckles.
    float lo = 255, hi = 0;
    // This patch lies on the sun's side of the box, whose shadow falls the other way, towards
    // positive x and z.
    for (float x = 0.2f; x <= 1.2f; x += 0.05f)
        for (float z = -2.2f; z <= -1.2f; z += 0.05f) {
            float l = luma({x, 0, z});
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    // A single dark speckle among the samples would widen the spread past 4.
    EXPECT_LT(hi - lo, 4) << lo << ".." << hi;
    // The box's faces in the sun (top and front) are as even.
    for (auto face : {std::pair{Vec3{-0.35f, 1, -0.35f}, Vec3{0.7f, 0, 0.7f}}, std::pair{Vec3{-0.35f, 0.15f, -0.5f}, Vec3{0.7f, 0.7f, 0}}}) {
        float flo = 255, fhi = 0;
        for (float a = 0; a <= 1; a += 0.1f)
            for (float b = 0; b <= 1; b += 0.1f) {
                // Each face is a corner and a span. With no z span, b runs along y, otherwise
                // along z: at a = b = 0.5 the top gives (0, 1, 0) and the front (0, 0.5, -0.5).
                Vec3 p = face.first + Vec3{face.second.x * a, face.second.y * (face.second.z == 0 ? b : 0),
                                           face.second.z * b};
                float l = luma(p);
                flo = std::min(flo, l);
                fhi = std::max(fhi, l);
            }
        EXPECT_LT(fhi - flo, 4) << flo << ".." << fhi;
    }
    // The box's shadow begins at its foot: 3 cm past its sunless side the floor is dark.
    float lit = luma({0.7f, 0, -1.7f});
    // The box ends at x = 0.5, so 0.53 is just beyond it. A shadow that started further out would
    // leave these points as bright as the lit floor.
    for (float z : {-0.3f, 0.0f, 0.3f}) EXPECT_LT(luma({0.53f, 0, z}), lit * 0.75f) << z;
    // Across the shadow's side edge the light ramps through intermediate values over centimetres.
    int between = 0;
    for (float t = -0.2f; t <= 0.2f; t += 0.004f) {
        // The edge swept from the box's corner (-0.5, -0.5) along the sun.
        Vec3 d = Math::Normalized(Vec3{light->Direction().x, 0, light->Direction().z});
        // At right angles to the sun's direction along the floor, so stepping along it crosses the
        // shadow's edge squarely.
        Vec3 side = Vec3{-d.z, 0, d.x};
        // Starts at the box's corner at x = 0.5, z = -0.5 and goes 1 unit along the sun, away from
        // the box itself, before crossing the edge.
        float l = luma(Vec3{0.5f, 0, -0.5f} + d * 1.0f + side * t);
        // Between 60 and 95 percent of the lit brightness counts as part of the ramp, leaving out
        // both full shadow and full light. Samples are 4 mm apart, so six of them cover roughly 2
        // cm.
        if (l > lit * 0.6f && l < lit * 0.95f) ++between;
    }
    EXPECT_GE(between, 6);  // a hard edge has about three
}

// The GPU deforms a figure exactly as the CPU bakes it: a posed figure with a grown behind, drawn by
// its skinned renderers (blend shapes and bones in the shader), then its CPU-baked meshes drawn as
// plain meshes in their place, give the same picture, shadows included.
TEST(RenderWindow, SkinnedFiguresDrawOnTheGpuAsTheCpuBakesThem) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    WindowWorld ww;
    if (!ww.rs->HasWindow()) GTEST_SKIP() << "no GL 3.3 context here";
    Entity* camera = ww.world->CreateEntity("Camera");
    camera->GetTransform().SetPosition({-1.2f, 1.1f, -2.2f});
    camera->GetTransform().SetEulerAngles({8, 28, 0});
    camera->AddComponent<Camera>();
    Entity* sun = ww.world->CreateEntity("Sun");
    sun->GetTransform().SetEulerAngles({40, 20, 0});
    sun->AddComponent<Light>()->shadows = LightShadows::Hard;
    Entity* floor = ww.world->CreateEntity("Floor");
    floor->AddComponent<MeshRenderer>()->SetMesh(PrimitiveType::Plane);
    floor->GetComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(ShaderType::Lit, {0.8f, 0.8f, 0.8f, 1}));
    Entity* figure = ww.world->CreateEntity("Figure");
    figure->GetTransform().SetEulerAngles({0, 200, 0});  // her behind towards the camera
    auto* body = figure->AddComponent<BodyFigure>();
    body->Body()->SetBlendShapeWeight(GrowBlendShape, 180);
    // Bends arms, a leg and the spine away from the rest pose; in the rest pose a mistake in the
    // bone matrices could go unseen.
    for (auto [bone, angles] : {std::pair{"upperArm_L", Vec3{-70, 0, 20}}, std::pair{"lowerArm_L", Vec3{-60, 0, 0}},
                                std::pair{"upLeg_R", Vec3{-35, 0, 0}}, std::pair{"leg_R", Vec3{50, 0, 0}},
                                std::pair{"spine", Vec3{10, 15, 0}}})
        body->Bone(bone)->GetTransform().SetLocalEulerAngles(angles);
    // Steps exactly one frame, which draws and saves the picture, so whatever should show must be
    // set up before the call. EXPECT is used because the lambda returns a value.
    auto shoot = [&](const char* name) {
        std::string path = test::MakeTempDir("skinning") + "/" + name + ".png";
        EXPECT_TRUE(ww.rs->RequestScreenshot(path));
        ww.world->StepFrames(1);
        return ReadPng(path);
    };
    ww.world->StepFrames(2);
    Image gpu = shoot("gpu");

    std::vector<SkinnedMeshRenderer*> skinned;
    for (auto* r : figure->GetComponentsInChildren<SkinnedMeshRenderer>()) skinned.push_back(r);
    ASSERT_GE(skinned.size(), 4u);  // body, top, bottom, shoes
    for (SkinnedMeshRenderer* r : skinned) {
        // Baked while the figure still holds the pose and shape that the first picture shows.
        auto baked = std::make_shared<Mesh>(r->BakeMesh());
        // The new entity is given no position or turn, so the two pictures can agree only if the
        // baked vertices already include the figure's placement. The name prefix is how these
        // renderers are found again below.
        auto* plain = ww.world->CreateEntity("Baked " + r->GetEntity().Name())->AddComponent<MeshRenderer>();
        plain->SetMesh(baked);
        plain->SetSharedMaterials(r->SharedMaterials());
        // Switched off so the figure is not drawn twice, which would hide differences behind the
        // skinned version.
        r->SetEnabled(false);
    }
    Image cpu = shoot("cpu");
    for (auto* r : ww.world->FindObjectsOfType<MeshRenderer>())
        if (r->GetEntity().Name().rfind("Baked ", 0) == 0) r->SetEnabled(false);
    // With both versions off only the floor and background remain, which is the reference for
    // finding the pixels the figure changes.
    Image empty = shoot("empty");

    ASSERT_EQ(gpu.w, cpu.w);
    // The loop below reads all three pictures with one index.
    ASSERT_EQ(gpu.px.size(), empty.px.size());
    int figurePixels = 0, different = 0;
    for (std::size_t i = 0; i < gpu.px.size(); i += 4) {
        // The largest difference in red, green or blue at this pixel; alpha is ignored.
        auto apart = [&](const Image& a, const Image& b) {
            int d = 0;
            for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.px[i + c]) - int(b.px[i + c])));
            return d;
        };
        // The lower limit of 8 finds what the figure or its shadow changes, while 24 tolerates
        // small rounding differences between the two ways of deforming.
        if (apart(cpu, empty) > 8) ++figurePixels;
        if (apart(gpu, cpu) > 24) ++different;
    }
    EXPECT_GT(figurePixels, 20000) << "the figure and her shadow fill a good part of the frame";
    // Fewer than one in 200 may differ: with 30000 figure pixels the limit is 150.
    EXPECT_LT(different, figurePixels / 200) << "of " << figurePixels << " pixels the figure touches";
}

TEST(RenderWindow, MaterialParametersReachTheShaderUniforms) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    WindowWorld ww;
    if (!ww.rs->HasWindow()) GTEST_SKIP() << "no GL 3.3 context here";
    Entity* c = ww.world->CreateEntity("Camera");
    c->AddComponent<Camera>();
    Entity* e = ww.world->CreateEntity("Tile");
    // In front of the camera, so that a Lit object is drawn and its uniforms are uploaded.
    e->GetTransform().SetPosition({0, 0, 5});
    auto* r = e->AddComponent<MeshRenderer>();
    r->SetMesh(PrimitiveType::Box);
    auto m = Material::Create(ShaderType::Lit);
    m->SetFloat("_Blink_Fx", 0.6f);
    m->SetColor("_TintColor", {0.5f, 0.25f, 1, 1});
    r->SetSharedMaterial(m);
    Shader::SetGlobalFloat("OffsetZ", 4);
    Shader::SetGlobalColor("_ShadowColor", {0.3f, 0.2f, 0.1f, 1});
    ww.world->StepFrames(1);
    struct Case {
        const char* name;
        Vec4 value;
    };
    for (Case k : {Case{"_Blink_Fx", {0.6f, 0, 0, 0}}, Case{"_TintColor", {0.5f, 0.25f, 1, 1}},
                   Case{"OffsetZ", {4, 0, 0, 0}}, Case{"_ShadowColor", {0.3f, 0.2f, 0.1f, 1}}}) {
        // Starts from values that no case expects, so a read that leaves v untouched cannot pass.
        Vec4 v{-1, -1, -1, -1};
        ASSERT_TRUE(ww.rs->Backend()->ReadUniform(ShaderType::Lit, k.name, v)) << k.name;
        // Zero in y and w marks a case as a single float, for which only x is compared. The
        // colours have 1 in w and are compared whole.
        if (k.value.y == 0 && k.value.w == 0) EXPECT_FLOAT_EQ(v.x, k.value.x) << k.name;
        else EXPECT_EQ(v, k.value) << k.name;
    }
    // A change of the instance material is what the next frame uploads.
    r->GetMaterial()->SetFloat("_Blink_Fx", 0.2f);
    ww.world->StepFrames(1);
    Vec4 v;
    // Reads the program back after another frame: 0.2 in place of 0.6 shows that the renderer
    // draws with its own instance and that the earlier upload is not kept.
    ASSERT_TRUE(ww.rs->Backend()->ReadUniform(ShaderType::Lit, "_Blink_Fx", v));
    EXPECT_FLOAT_EQ(v.x, 0.2f);
}

TEST(RenderWindow, TheLogicalScreenFollowsTheWindowSize) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    WindowWorld ww;
    if (!ww.rs->HasWindow()) GTEST_SKIP() << "no GL 3.3 context here";
    EXPECT_EQ(ww.world->ScreenWidth(), 540);
    EXPECT_EQ(ww.world->ScreenHeight(), 960);
    SDL_SetWindowSize(ww.rs->GetWindow()->Handle(), 600, 800);
    // The windowing system applies a resize in its own time, so frames are stepped until the new
    // width arrives, at most 30 times with 10 ms between them. If it never does, the checks below
    // fail instead of the test hanging.
    for (int i = 0; i < 30 && ww.world->ScreenWidth() != 600; ++i) {
        SDL_Delay(10);
        ww.world->StepFrames(1);
    }
    EXPECT_EQ(ww.world->ScreenWidth(), 600);
    EXPECT_EQ(ww.world->ScreenHeight(), 800);
}

TEST(RenderWindow, WithoutADisplayTheWorldRunsHeadless) {
    struct Case {
        const char* display;  // null: unset
        const char* message;
    };
    std::vector<Case> cases = {{nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"}};
#ifndef __SANITIZE_ADDRESS__
    // SDL's video start-up opens a D-Bus connection it never frees, which the leak checker reports.
    cases.push_back({":9731", "no X11 or Wayland display"});
#endif
    // Copied into strings because setenv and unsetenv may invalidate what getenv returned. Empty
    // stands for unset here.
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string savedWayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    // Otherwise a Wayland session could supply a window and neither message would appear.
    unsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        if (c.display) setenv("DISPLAY", c.display, 1);
        else unsetenv("DISPLAY");
        std::vector<std::string> warnings;
        int token = Log::AddListener([&](LogLevel l, std::string_view t) {
            if (l == LogLevel::Warning) warnings.emplace_back(t);
        });
        {
            // The listener is already attached, since the warning comes while the world is being
            // set up. The block destroys the world before the listener is removed.
            WindowWorld ww;
            EXPECT_FALSE(ww.rs->HasWindow());
            // Without a window the request is refused at once, and the world still steps its
            // frames.
            EXPECT_FALSE(ww.rs->RequestScreenshot("never.png"));
            ww.world->StepFrames(2);
        }
        Log::RemoveListener(token);
        ASSERT_FALSE(warnings.empty());
        // The first warning must give both the reason and the consequence.
        EXPECT_NE(warnings[0].find(c.message), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("running headless"), std::string::npos) << warnings[0];
    }
    // The environment belongs to the whole process, so tests that run later need their display
    // back.
    if (saved.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", saved.c_str(), 1);
    if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}
