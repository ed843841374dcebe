#pragma once
// The growth bar of the in-run interface: a fill and an arrow that follow the heroine's health and a
// lit marker with a flame while she is at the maximum. Its own health system mirrors hers so that a
// change always animates from what the bar shows.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/sprite.h"
#include "game/player/health_system.h"

namespace engine {
class Animator;
class Image;
class RectTransform;
}  // namespace engine

namespace game {

class PlayerHandler;

class AssGrowUI : public engine::Component {
public:
    static constexpr float DURATION_FILL = 0.1f;

    void Reflect(engine::Fields& f) override;

    // Shows the heroine's health between min and max (her settings' MinXp and MaxXP) from now on.
    void Setup(int min, int max, PlayerHandler* playerHandler);

    const HealthSystem* GetHealthSystem() const { return _healthSystem.get(); }

protected:
    void OnDisable() override;

private:
    void OnPlayerHealthChanged(HealthSystem& sender, const OnHealthEventArgs& e);
    void OnHealthChanged(HealthSystem& sender, const OnHealthEventArgs& e);
    void StopAnimations();
    float FillOf(float health) const;
    engine::Vec2 ArrowOf(float health) const;

    engine::Ref<engine::Image> _imageFill;
    engine::Ref<engine::Image> _imageAssMax;
    engine::Ref<engine::RectTransform> _arrowFill;
    engine::SpritePtr _assMaxOn;
    engine::Vec2 _anchoredPositionMin{0, 0};
    engine::Vec2 _anchoredPositionMax{0, 0};
    engine::Ref<engine::Animator> _animatorFire;
    engine::RoutineHandle _fillAnimation, _arrowAnimation;
    std::unique_ptr<HealthSystem> _healthSystem;
    engine::Ref<PlayerHandler> _playerHandler;
    engine::Subscriptions _healthListeners;  // the heroine's health and the bar's own, until disabled
    engine::SpritePtr _defaultSprite;
    int _min = 0;
    int _max = 0;
};

}  // namespace game
