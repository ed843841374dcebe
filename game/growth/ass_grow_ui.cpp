/*
 * Drives the growth bar from health events. Setup binds the bar to a player and places the fill
 * and arrow at once. Later changes of her health are turned into a heal or damage on the bar's own
 * health system, and the handler on that system restarts the two tweens and lights the marker at
 * the maximum. OnDisable drops both subscriptions, so the bar follows nothing until Setup is
 * called again.
 */
#include "game/growth/ass_grow_ui.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "game/growth/bar_tween.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AssGrowUI);

void AssGrowUI::Reflect(engine::Fields& f) {
    f("_imageFill", _imageFill)("_imageAssMax", _imageAssMax)("_arrowFill", _arrowFill)("_assMaxOn", _assMaxOn)(
        "_anchoredPositionMin", _anchoredPositionMin)("_anchoredPositionMax", _anchoredPositionMax)(
        "_animatorFire", _animatorFire);
}

float AssGrowUI::FillOf(float health) const { return BarShare(health, _min, _max); }

engine::Vec2 AssGrowUI::ArrowOf(float health) const {
    return BarPosition(health, _min, _max, _anchoredPositionMin, _anchoredPositionMax);
}

void AssGrowUI::Setup(int min, int max, PlayerHandler* playerHandler) {
    // Cleared first, because one of these subscriptions belongs to the health system that is
    // replaced below.
    _healthListeners.Clear();
    StopAnimations();
    _min = min;
    _max = max;
    _playerHandler = playerHandler;
    HealthSystem* playerHealth = playerHandler ? playerHandler->GetHealthSystem() : nullptr;
    // Without a player the bar shows health 0, which is not always empty: with a range of -3 to 7
    // the fill is 3 / 10 = 0.3.
    const float health = playerHealth ? playerHealth->GetHealth() : 0.0f;
    _healthSystem = std::make_unique<HealthSystem>(static_cast<float>(max), static_cast<float>(min), health);
    if (auto* fill = _imageFill.Get()) fill->fillAmount = FillOf(health);
    if (auto* arrow = _arrowFill.Get()) arrow->SetAnchoredPosition(ArrowOf(health));
    if (playerHealth) _healthListeners.Add(playerHealth->OnHealthChanged, this, &AssGrowUI::OnPlayerHealthChanged);
    _healthListeners.Add(_healthSystem->OnHealthChanged, this, &AssGrowUI::OnHealthChanged);
    if (auto* marker = _imageAssMax.Get()) _defaultSprite = marker->sprite;
}

void AssGrowUI::OnPlayerHealthChanged(HealthSystem&, const OnHealthEventArgs& e) {
    if (!_healthSystem) return;
    // Measured against the bar's own value, not her previous one: if the bar holds 3 and she has
    // 5, it heals by 2. No difference counts as a heal of 0 and leaves the flame alone.
    const float amount = e.Health - _healthSystem->GetHealth();
    if (amount >= 0) {
        _healthSystem->Heal(amount);
        return;
    }
    if (auto* fire = _animatorFire.Get()) {
        // The opposite trigger is reset so that a pending Play cannot fire after the Stop.
        fire->ResetTrigger("Play");
        fire->SetTrigger("Stop");
    }
    if (auto* marker = _imageAssMax.Get()) marker->sprite = _defaultSprite;
    _healthSystem->Damage(std::fabs(amount));
}

void AssGrowUI::OnHealthChanged(HealthSystem&, const OnHealthEventArgs& e) {
    if (e.Health == static_cast<float>(_max)) {
        if (auto* marker = _imageAssMax.Get()) marker->sprite = _assMaxOn;
        if (auto* fire = _animatorFire.Get()) {
            fire->ResetTrigger("Stop");
            fire->SetTrigger("Play");
        }
    }
    // The old tweens would write to the same elements. The new ones start from the fill and
    // position now shown, so an interrupted move continues without a jump.
    StopAnimations();
    _fillAnimation = StartRoutine(TweenFillAmount(_imageFill, FillOf(e.Health), DURATION_FILL, false));
    _arrowAnimation = StartRoutine(TweenAnchoredPosition(_arrowFill, ArrowOf(e.Health), DURATION_FILL, false));
}


void AssGrowUI::StopAnimations() {
    if (_fillAnimation) StopRoutine(_fillAnimation);
    if (_arrowAnimation) StopRoutine(_arrowAnimation);
    _fillAnimation = {};
    _arrowAnimation = {};
}

void AssGrowUI::OnDisable() {
    StopAnimations();
    _healthListeners.Clear();  // the heroine's health may be gone with her level already
}

}  // namespace game
