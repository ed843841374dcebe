#pragma once
// Chooses shadows from the machine's real frame rate, measured once per installation: on the first
// tap of a run the first window run measures for a few seconds and stores the estimate; every
// later run applies the stored verdict at once. Headless runs have no real frame rate: they apply a
// stored verdict but never measure.
#include "engine/core/component.h"
#include "engine/render/render_settings.h"

namespace game {

class AdaptiveQualitySettingFPS : public engine::Component {
public:
    static constexpr const char* KEY = "AVERAGE_FPS";
    static constexpr float TIME_60FPS = 0.016667f;
    static constexpr float AVERAGE_TARGET_FPS = 45;

    void Reflect(engine::Fields& f) override;

    float _lenghtMeasur = 4;  // seconds of measuring
    float _averageFPS = 25;   // running estimate

    // Hard shadows above the target rate, none at or below it.
    static engine::ShadowQuality QualityFor(float averageFps);
    bool IsMeasuring() const { return _measuring; }
    // Tests measure the virtual clock of a headless world.
    static void SetMeasuresHeadless(bool on);

protected:
    void OnEnable() override;

private:
    void OnGameStart();
    engine::Routine MeasurFPS();
    static void ApplayQualitySetting(float averageFps);

    bool _measuring = false;
};

}  // namespace game
