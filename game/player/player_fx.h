/*
 * Declares two feedback components: one sizes and plays a particle effect, both on request and on
 * a saved upgrade, the other triggers a shared vibration configuration.
 */
#pragma once
// The burst around her behind, and the finish haptic.
#include <memory>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "game/core/vibration_config.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class AssGrow2;

class PlayerFx : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    void ResizeButtFX(int assSize);
    void PlayFX();
    // Animator AssSize on slides, by health.
    const engine::AnimationCurve& OffsetYAssSlide() const { return _offsetYAssSlide; }

protected:
    void Start() override;

private:
    void OnSizeUpgrade(int level);

    engine::Ref<engine::ParticleSystem> _buttFX;
    // Local scale by whole-number size, applied equally to x, y and z.
    engine::AnimationCurve _sizeButtFx;
    engine::AnimationCurve _offsetYAssSlide;
    // Looked up in Start, so upgrades handled without it play the effect but do not resize it.
    engine::Ref<AssGrow2> _assGrow;
};

class VibroPlayer : public engine::Component {
public:
    void Reflect(engine::Fields& f) override { f("_vibrationConfigFinish", _vibrationConfigFinish); }
    void PlayVibrationFinish();

private:
    std::shared_ptr<const VibrationConfig> _vibrationConfigFinish;
};

}  // namespace game
