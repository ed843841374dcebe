#pragma once
// A plain coin balance display (CoinsCounter: the digits change at once) and the coins of a reward
// flying into a counter's icon (ParticleSystemGoal_FX): each particle drifts first and rushes in
// near the end of its life; arriving ones pulse the icon and play the haptic.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class ParticleSystem;
class Text;
class Transform;
}  // namespace engine

namespace game {

class VibrationConfig;

class CoinsCounter : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "text", "_coinPosition"

    engine::Transform* CoinPosition() const;
    engine::Vec3 DefaultLocalScale() const { return _defaultLocalScale; }

protected:
    void Awake() override;
    void OnEnable() override { ResetIcon(); }
    void OnDisable() override { ResetIcon(); }

private:
    void Show(int value);
    void ResetIcon();

    engine::Ref<engine::Text> text;
    engine::Ref<engine::Entity> _coinPosition;
    engine::Vec3 _defaultLocalScale{1, 1, 1};
};

class ParticleSystemGoal_FX : public engine::Component {
public:
    static constexpr int MAX_PARTICLES = 50;
    static constexpr float PULSE = 1.7f;

    void Reflect(engine::Fields& f) override;  // "vibration", "particleSystem1"

    // The icon the coins fly to (null before the first frame or without a counter).
    engine::Transform* Target() const { return _icon ? &_icon->GetTransform() : nullptr; }
    // One frame of the flight toward `iconWorld` (the icon's world place) in the system's space:
    // the number of particles that arrived.
    int Steer(engine::ParticleSystem& system, engine::Vec3 iconWorld);

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override { Restore(); }
    void OnDestroy() override { Restore(); }

private:
    void Restore();

    std::shared_ptr<const VibrationConfig> vibration;
    engine::Ref<engine::ParticleSystem> particleSystem1;
    // The scene's CoinsCounter's icon, else the icon of the screen counter opened last.
    engine::Ref<engine::Entity> _icon, _counter;
    engine::Vec3 targetScale{1, 1, 1};
};

}  // namespace game
