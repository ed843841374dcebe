/*
 * Runs a bar as a HealthSystem that taps heal and a timer damages. Update feeds it input and
 * drain, its change event comes back to OnHealthChanged, which animates fill and arrow, and the
 * animated fill in turn decides the next drain. Until Setup has built the health system, Update
 * does nothing.
 */
#include "game/growth/tap_grow_ui.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_events.h"
#include "game/growth/bar_tween.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TapGrowUI);

namespace {
constexpr float HEAL_PER_TAP = 2;
constexpr float DRAIN_LOW = -2;   // per drain step while the bar is at most half full
constexpr float DRAIN_HIGH = -3;  // above half
}  // namespace

void TapGrowUI::Reflect(engine::Fields& f) {
    f("_imageFill", _imageFill)("_arrowFill", _arrowFill)("_anchoredPositionMin", _anchoredPositionMin)(
        "_anchoredPositionMax", _anchoredPositionMax)("_rangeDamageDown", _rangeDamageDown)("_minTap", _minTap)(
        "_maxTap", _maxTap)("_durationDown", _durationDown);
}

float TapGrowUI::FillOf(float value) const { return BarShare(value, _min, _max); }

engine::Vec2 TapGrowUI::ArrowOf(float value) const {
    return BarPosition(value, _min, _max, _anchoredPositionMin, _anchoredPositionMax);
}

void TapGrowUI::Start() {
    Setup(_minTap, _maxTap);
    Listen(GameEvents::OnFinishTapPause, &TapGrowUI::OnFinishTapPause);
}

void TapGrowUI::Setup(int min, int max) {
    // The old subscription goes first, since it hangs on the health system replaced below.
    _healthChanged.Reset();
    _min = min;
    _max = max;
    const auto start = static_cast<float>(_lastAmountTap);
    _healthSystem = std::make_unique<HealthSystem>(static_cast<float>(max), static_cast<float>(min), start);
    // Fill and arrow jump to the start value before listening begins, so building the bar starts
    // no animation.
    if (auto* fill = _imageFill.Get()) fill->fillAmount = FillOf(start);
    if (auto* arrow = _arrowFill.Get()) arrow->SetAnchoredPosition(ArrowOf(start));
    _healthChanged = _healthSystem->OnHealthChanged.Listen(this, &TapGrowUI::OnHealthChanged);
    _lastTimeUp = engine::Time::UnscaledTime();
}

void TapGrowUI::Update() {
    if (_isPause || !_healthSystem) return;
    // Several taps can land in one frame and each counts: three taps heal 6.
    for (int tap = engine::Input::GetMouseButtonDownCount(0); tap > 0; --tap) _healthSystem->Heal(HEAL_PER_TAP);
    const float fill = _imageFill ? _imageFill->fillAmount : FillOf(_healthSystem->GetHealth());
    AmountTap = fill;
    _damageDown = fill > 0.5f ? DRAIN_HIGH : DRAIN_LOW;
    const float now = engine::Time::UnscaledTime();
    // At most one drain step happens per Update and the timer restarts from now: a 0.35 s frame
    // with the default 0.1 s costs one step, not three.
    if (now - _lastTimeUp > _durationDown) {
        _healthSystem->Damage(std::trunc(std::fabs(_damageDown)));
        _lastTimeUp = now;
    }
}

void TapGrowUI::OnHealthChanged(HealthSystem&, const OnHealthEventArgs& e) {
    // Running tweens are stopped first; otherwise two of them would write the same fill and arrow.
    StopAnimations();
    _fillAnimation = StartRoutine(TweenFillAmount(_imageFill, FillOf(e.Health), DURATION_FILL, true));
    _arrowAnimation = StartRoutine(TweenAnchoredPosition(_arrowFill, ArrowOf(e.Health), DURATION_FILL, true));
}

void TapGrowUI::OnFinishTapPause() {
    _isPause = true;
    StopAnimations();
}

void TapGrowUI::StopAnimations() {
    if (_fillAnimation) StopRoutine(_fillAnimation);
    if (_arrowAnimation) StopRoutine(_arrowAnimation);
    _fillAnimation = {};
    _arrowAnimation = {};
}


}  // namespace game
