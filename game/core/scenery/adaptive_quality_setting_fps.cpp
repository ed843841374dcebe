/*
 * Picks the shadow quality from a measured frame rate. On game start a stored result is applied at
 * once; without one, a routine estimates the rate over _lenghtMeasur seconds, stores it, applies
 * it and disables the component. Later launches can then reuse the stored float instead of
 * measuring.
 */
#include "game/core/scenery/adaptive_quality_setting_fps.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "engine/render/render_system.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AdaptiveQualitySettingFPS);

namespace {
bool g_measuresHeadless = false;

bool HasRealFrameRate() {
    if (g_measuresHeadless) return true;
    auto* render = engine::World::Get().GetSystem<engine::RenderSystem>();
    return render && render->HasWindow();
}
}  // namespace

void AdaptiveQualitySettingFPS::SetMeasuresHeadless(bool on) { g_measuresHeadless = on; }

void AdaptiveQualitySettingFPS::Reflect(engine::Fields& f) {
    f("_lenghtMeasur", _lenghtMeasur)("_averageFPS", _averageFPS);
}

void AdaptiveQualitySettingFPS::OnEnable() { Listen(GameEvents::OnGameStart, &AdaptiveQualitySettingFPS::OnGameStart); }

engine::ShadowQuality AdaptiveQualitySettingFPS::QualityFor(float averageFps) {
    // A rate exactly at the target gets no shadows.
    return averageFps > AVERAGE_TARGET_FPS ? engine::ShadowQuality::HardOnly : engine::ShadowQuality::Disable;
}

void AdaptiveQualitySettingFPS::ApplayQualitySetting(float averageFps) {
    engine::QualitySettings::SetShadows(QualityFor(averageFps));
}

void AdaptiveQualitySettingFPS::OnGameStart() {
    // _measuring stops a game start raised mid-measurement from running a second routine on the
    // same estimate.
    if (!GameManager::Instance() || _measuring) return;
    auto& prefs = engine::Preferences::Instance();
    if (auto stored = prefs.TryGetFloat(KEY)) {
        ApplayQualitySetting(*stored);
        SetEnabled(false);
        return;
    }
    if (prefs.HasKey(KEY))
        engine::Log::Warning(std::string("\"") + KEY + "\" is not a float; the frame rate is measured again");
    // Nothing is stored on this path and the component stays enabled.
    if (!HasRealFrameRate()) return;
    StartRoutine(MeasurFPS());
}

engine::Routine AdaptiveQualitySettingFPS::MeasurFPS() {
    _measuring = true;
    float t = 0;
    while (t < _lenghtMeasur) {
        const float frame = engine::Time::UnscaledDeltaTime();
        // A zero frame time would divide by zero; it also adds nothing to t, so the loop just
        // waits for the next frame.
        if (frame > 0) {
            const float current = 1.0000199f / frame;
            // The estimate moves 0.5 per 60th of a second of real time.
            const float step = 0.5f * (frame / TIME_60FPS);
            // The estimate steps toward the current rate and is no true mean: at 30 frames a
            // second a step is 1, so two seconds move it by about 60 at most, and a short
            // measurement still shows the starting _averageFPS.
            _averageFPS += _averageFPS < current ? step : -step;
        }
        t += frame;
        // One frame: each step is sized by the frame it measured.
        co_await engine::NextFrame{};
    }
    _measuring = false;
    auto& prefs = engine::Preferences::Instance();
    prefs.SetFloat(KEY, _averageFPS);
    prefs.SaveInBackground();
    ApplayQualitySetting(_averageFPS);
    engine::Log::Line("Average FPS " + std::to_string(_averageFPS) + ": shadows " +
                      engine::EnumName(QualityFor(_averageFPS)));
    SetEnabled(false);
}

}  // namespace game
