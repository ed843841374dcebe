#pragma once
// The bar of the tap-to-pump phase on the finish run: every tap fills it, it drains by itself on
// real time, and its fill is published for the finish rival. The finish jump pauses it for good.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/player/health_system.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace game {

class TapGrowUI : public engine::Component {
public:
    static constexpr float DURATION_FILL = 0.2f;
    static constexpr float DURATION_FILL_DOWN = 0.3f;
    // Current fill 0..1 of the running tap bar.
    static inline float AmountTap = 0;

    void Reflect(engine::Fields& f) override;

    void Setup(int min, int max);

    bool IsPause() const { return _isPause; }
    const HealthSystem* GetHealthSystem() const { return _healthSystem.get(); }

protected:
    void Start() override;
    void Update() override;

private:
    void OnHealthChanged(HealthSystem& sender, const OnHealthEventArgs& e);
    void OnFinishTapPause();
    void StopAnimations();
    float FillOf(float value) const;
    engine::Vec2 ArrowOf(float value) const;

    engine::Ref<engine::Image> _imageFill;
    engine::Ref<engine::RectTransform> _arrowFill;
    engine::Vec2 _anchoredPositionMin{14.4f, -215.4f};
    engine::Vec2 _anchoredPositionMax{43.9f, 215.4f};
    engine::Vec2 _rangeDamageDown{-5, -1};
    int _minTap = 0;
    int _maxTap = 10;
    float _durationDown = 0.1f;
    engine::RoutineHandle _fillAnimation, _arrowAnimation;
    std::unique_ptr<HealthSystem> _healthSystem;
    engine::Subscription _healthChanged;  // on _healthSystem, replaced with it
    int _min = 0;
    int _max = 0;
    int _lastAmountTap = 0;
    float _lastTimeUp = 0;
    float _damageDown = 0;
    bool _isPause = false;
};

}  // namespace game
