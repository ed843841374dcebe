// The heroine's figure drawn between physics steps: at 144 frames a second (physics at 50) the
// figure and the camera following it advance by an even step every frame, while game logic keeps
// seeing the body where physics put it. The window variant runs under Xvfb with real frame pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "../../player/heroine_test_scene.h"
#include "engine/core/system.h"
#include "engine/core/time.h"
#include "engine/render/render_system.h"
#include "game/core/scenery/smooth_fixed_update.h"

namespace {

// Notes where the figure and the camera are while the frame is drawn.
struct DrawProbe : engine::System {
    engine::Transform* figure = nullptr;
    std::vector<float> figureZ, cameraZ;
    int Order() const override { return 999; }  // cameras are placed, the renderer (1000) draws next
    void Render() override {
        if (!figure) return;
        figureZ.push_back(figure->Position().z);
        if (engine::Camera* c = engine::Camera::Main()) cameraZ.push_back(c->GetTransform().Position().z);
    }
};

DrawProbe* AddProbe(test::HeroineScene& scene) {
    auto probe = std::make_unique<DrawProbe>();
    DrawProbe* p = probe.get();
    scene.world->AddSystem(std::move(probe));
    p->figure = scene.player->GetTransform().Find("Root/Model");
    return p;
}

// Largest over smallest step between consecutive samples.
float StepRatio(const std::vector<float>& z) {
    float lo = 1e9f, hi = 0;
    for (std::size_t i = 1; i < z.size(); ++i) {
        const float step = z[i] - z[i - 1];
        lo = std::min(lo, step);
        hi = std::max(hi, step);
    }
    return lo > 0 ? hi / lo : 1e9f;
}

void RunStraight(test::HeroineScene& scene) {
    scene.Spawn();
    scene.StartRunning();
    scene.world.Seconds(1.5f);  // up to speed, past the blend from the start shot
}

TEST(SmoothFigure, AtAHundredAndFortyFourFramesTheFigureAdvancesEvenly) {
    struct Case {
        bool smooth;
        float limit;  // what the step ratio must stay under, or exceed without smoothing
    };
    for (const Case& k : {Case{true, 1.5f}, Case{false, 1.5f}}) {
        SCOPED_TRACE(k.smooth ? "smoothed" : "as physics moves it");
        test::HeroineScene scene;
        RunStraight(scene);
        auto* smooth = scene.player->GetComponentInChildren<game::SmoothFixedUpdate>();
        ASSERT_TRUE(smooth);
        smooth->SetEnabled(k.smooth);
        engine::Transform& root = *scene.player->GetTransform().Find("Root");
        DrawProbe* probe = AddProbe(scene);
        for (int frame = 0; frame < 145; ++frame) {
            scene.world->Step(1.0f / 144);
            // Between frames the figure is back where the body carries it: logic never sees the offset.
            ASSERT_NEAR(glm::length(root.LocalPosition()), 0, 1e-6f) << frame;
        }
        const float figure = StepRatio(probe->figureZ), camera = StepRatio(probe->cameraZ);
        if (k.smooth) {
            EXPECT_LE(figure, k.limit);
            EXPECT_LE(camera, k.limit);
            const float mean = (probe->figureZ.back() - probe->figureZ.front()) / float(probe->figureZ.size() - 1);
            EXPECT_NEAR(mean * 144, 5, 0.1f);  // her running speed
        } else {
            EXPECT_GT(figure, k.limit);  // frames without a physics step stand still
        }
        EXPECT_EQ(scene.State(), "PhysicsMovement");
    }
}

TEST(SmoothFigure, APlacementIsNotSmearedIntoMotion) {
    test::HeroineScene scene;
    RunStraight(scene);
    auto* smooth = scene.player->GetComponentInChildren<game::SmoothFixedUpdate>();
    DrawProbe* probe = AddProbe(scene);
    engine::Rigidbody* body = scene.player->GetRigitbody();
    body->SetPosition(body->Position() + engine::Vec3{0, 0, 30});
    for (int frame = 0; frame < 6; ++frame) scene.world->Step(1.0f / 144);
    // Drawn at the new place, moving at her speed, not at the 30 m jump's.
    EXPECT_NEAR(probe->figureZ.back(), body->Position().z, 0.1f);
    EXPECT_LT(glm::length(smooth->velocity), 6);
}

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

// The same straight run in a real window, paced like the game's own loop at 144 frames a second.
TEST(SmoothFigureWindow, UnderARealClockTheFigureAdvancesEvenly) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    test::HeroineScene scene(test::TestWorldOptions{.headless = false});
    auto* render = scene.world->GetSystem<engine::RenderSystem>();
    if (!render || !render->HasWindow()) GTEST_SKIP() << "no GL 3.3 context here";
    RunStraight(scene);
    DrawProbe* probe = AddProbe(scene);
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / 144));
    std::vector<float> durations;
    auto last = clock::now();
    for (int i = 0; i < 145; ++i) {
        engine::Time::WaitUntil(last + frame);
        const auto now = clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        durations.push_back(dt);
        scene.world->Step(dt);
    }
    // The frame's step over its duration is her speed as that frame shows it: it must not jump.
    float speedLo = 1e9f, speedHi = 0;
    for (std::size_t i = 1; i < probe->figureZ.size(); ++i) {
        const float speed = (probe->figureZ[i] - probe->figureZ[i - 1]) / durations[i];
        speedLo = std::min(speedLo, speed);
        speedHi = std::max(speedHi, speed);
    }
    const float ratio = StepRatio(probe->figureZ);
    const float pacing = *std::max_element(durations.begin() + 1, durations.end()) /
                         *std::min_element(durations.begin() + 1, durations.end());
    std::printf("figure step ratio %.3f, speed ratio %.3f, frame time ratio %.3f\n", ratio, speedHi / speedLo, pacing);
    EXPECT_LE(speedHi / speedLo, 1.1f);
    // Each step is as long as its frame: on a steady clock within 1.5, and never less even than the
    // machine's own pacing (a loaded machine under Xvfb has frames of 7 to 13 ms).
    EXPECT_LE(ratio, std::max(1.5f, pacing * 1.05f));
}

}  // namespace
