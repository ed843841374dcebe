// The render helpers: the sky's brightness over a run and the shadows chosen from the frame rate
// measured once per installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/content/assets.h"
#include "engine/core/log.h"
#include "engine/platform/background_writer.h"
#include "engine/platform/preferences.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/scenery/adaptive_quality_setting_fps.h"
#include "game/core/scenery/render_game.h"
#include "support/test_world.h"

namespace {

using game::AdaptiveQualitySettingFPS;
using engine::ShadowQuality;

TEST(RenderGame, TheSkyBrightnessAtTheStartAndFromTheFinishOn) {
    struct Case {
        const char* settings;  // "" for a record with the defaults
        float start, finish;
    };
    for (const Case& k : {Case{"", 4.4f, 1.3f}, Case{"settings/render_game.json", 1.0f, 1.3f}}) {
        SCOPED_TRACE(k.settings);
        test::TestWorld w;
        game::GameEvents::ClearAll();
        auto* settings = w->CreateEntity("RenderSettings")->AddComponent<engine::RenderSettings>();
        settings->skybox = engine::Material::Create(engine::ShaderType::Sky);
        auto* render = w->CreateEntity("RenderGame")->AddComponent<game::RenderGame>();
        render->_renderGameSettings = *k.settings ? engine::Assets::Load<game::RenderGameSettings>(k.settings)
                                                  : std::make_shared<game::RenderGameSettings>();
        w.Frames(1);
        EXPECT_FLOAT_EQ(game::RenderGame::SkyMultiplier(), 1);  // untouched until the level is in place
        game::GameEvents::OnGameLoad.Raise();
        EXPECT_FLOAT_EQ(game::RenderGame::SkyMultiplier(), k.start);
        game::GameEvents::OnFinishGame.Raise();
        EXPECT_FLOAT_EQ(game::RenderGame::SkyMultiplier(), k.finish);
        // Gone with its scene: the next scene's sky is not touched by it.
        w->Destroy(&render->GetEntity());
        w.Frames(1);
        game::GameEvents::OnGameLoad.Raise();
        EXPECT_FLOAT_EQ(game::RenderGame::SkyMultiplier(), k.finish);
    }
}

// A game scene for the first tap: the game manager the measurement asks for, and the component.
struct QualityScene {
    test::TestWorld world;
    AdaptiveQualitySettingFPS* quality = nullptr;

    QualityScene() {
        game::GameEvents::ClearAll();
        engine::QualitySettings::Reset();
        engine::Log::SetEchoToStderr(false);  // a bare game manager complains about the missing level
        world->CreateEntity("GameManager")->AddComponent<game::GameManager>();
        world.Frames(1);
        engine::Log::SetEchoToStderr(true);
        quality = world->CreateEntity("Quality")->AddComponent<AdaptiveQualitySettingFPS>();
    }
    ~QualityScene() {
        AdaptiveQualitySettingFPS::SetMeasuresHeadless(false);
        engine::QualitySettings::Reset();
    }
    // Frames of `dt` seconds, as a machine running at 1/dt frames a second would show them.
    void Run(float seconds, float dt) {
        for (int i = 0; i < int(seconds / dt + 0.5f); ++i) world->Step(dt);
    }
};

TEST(AdaptiveQuality, AStoredRateChoosesTheShadowsAtTheFirstTap) {
    struct Case {
        float stored;
        ShadowQuality shadows;
    };
    for (const Case& k : {Case{10, ShadowQuality::Disable}, Case{45, ShadowQuality::Disable},
                          Case{45.01f, ShadowQuality::HardOnly}, Case{144, ShadowQuality::HardOnly}}) {
        SCOPED_TRACE(k.stored);
        QualityScene s;
        engine::Preferences::Instance().SetFloat(AdaptiveQualitySettingFPS::KEY, k.stored);
        engine::QualitySettings::SetShadows(ShadowQuality::All);
        s.world.Frames(1);
        EXPECT_EQ(engine::QualitySettings::Shadows(), ShadowQuality::All);  // nothing before the tap
        game::GameEvents::OnGameStart.Raise();
        EXPECT_EQ(engine::QualitySettings::Shadows(), k.shadows);
        EXPECT_EQ(AdaptiveQualitySettingFPS::QualityFor(k.stored), k.shadows);
        EXPECT_FALSE(s.quality->Enabled());
        EXPECT_FALSE(s.quality->IsMeasuring());
    }
}

TEST(AdaptiveQuality, TheFirstRunMeasuresAndStoresLaterRunsOnlyApply) {
    struct Case {
        float fps;
        float estimate;  // where the running estimate ends after 4 s
        ShadowQuality shadows;
    };
    for (const Case& k : {Case{60, 60, ShadowQuality::HardOnly}, Case{30, 30, ShadowQuality::Disable},
                          Case{144, 144, ShadowQuality::HardOnly}}) {
        SCOPED_TRACE(k.fps);
        const std::string installation = test::MakeTempDir();
        {
            QualityScene first;
            AdaptiveQualitySettingFPS::SetMeasuresHeadless(true);
            game::GameEvents::OnGameStart.Raise();
            first.Run(3.9f, 1.0f / k.fps);
            EXPECT_TRUE(first.quality->IsMeasuring());
            EXPECT_FALSE(engine::Preferences::Instance().HasKey(AdaptiveQualitySettingFPS::KEY));
            first.Run(0.2f, 1.0f / k.fps);
            EXPECT_FALSE(first.quality->IsMeasuring());
            EXPECT_FALSE(first.quality->Enabled());
            const float stored = engine::Preferences::Instance().GetFloat(AdaptiveQualitySettingFPS::KEY, -1);
            EXPECT_NEAR(stored, k.estimate, 1.0f);
            EXPECT_EQ(engine::QualitySettings::Shadows(), k.shadows);
            // Saved at once: once the writer is through, the same installation's next launch finds
            // it in the file.
            ASSERT_TRUE(engine::BackgroundWriter::Instance().Wait(first.world.DataDir() + "/prefs.json"));
            std::filesystem::copy_file(first.world.DataDir() + "/prefs.json", installation + "/prefs.json");
        }
        // The next run of the same installation reads the verdict from its data folder and applies
        // it at once.
        QualityScene later;
        ASSERT_TRUE(engine::Preferences::Instance().Load(installation));
        AdaptiveQualitySettingFPS::SetMeasuresHeadless(true);
        const float before = engine::Preferences::Instance().GetFloat(AdaptiveQualitySettingFPS::KEY);
        game::GameEvents::OnGameStart.Raise();
        EXPECT_FALSE(later.quality->IsMeasuring());
        EXPECT_EQ(engine::QualitySettings::Shadows(), k.shadows);
        later.Run(5, 1.0f / 20);  // a slow frame rate now changes nothing
        EXPECT_EQ(engine::Preferences::Instance().GetFloat(AdaptiveQualitySettingFPS::KEY), before);
    }
}

TEST(AdaptiveQuality, NothingIsMeasuredWithoutAGameManagerOrARealFrameRate) {
    engine::Preferences::Instance().DeleteKey(AdaptiveQualitySettingFPS::KEY);
    {
        // A headless run has only its virtual clock: it stores nothing that a window run would trust.
        QualityScene headless;
        game::GameEvents::OnGameStart.Raise();
        headless.Run(5, 1.0f / 60);
        EXPECT_FALSE(headless.quality->IsMeasuring());
        EXPECT_TRUE(headless.quality->Enabled());
    }
    test::TestWorld bare;
    game::GameEvents::ClearAll();
    AdaptiveQualitySettingFPS::SetMeasuresHeadless(true);
    auto* quality = bare->CreateEntity("Quality")->AddComponent<AdaptiveQualitySettingFPS>();
    game::GameEvents::OnGameStart.Raise();
    bare.Seconds(5);
    EXPECT_FALSE(quality->IsMeasuring());
    EXPECT_TRUE(quality->Enabled());
    AdaptiveQualitySettingFPS::SetMeasuresHeadless(false);
    EXPECT_FALSE(engine::Preferences::Instance().HasKey(AdaptiveQualitySettingFPS::KEY));
}

}  // namespace
