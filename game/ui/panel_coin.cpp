/*
 * Shows the coin balance as text and, on request, counts up to it. _prevValue is where a count
 * starts: a credit updates the text at once but leaves _prevValue behind, so PlayAnimationCounter,
 * called after the credit, still has the old figure. Disabling drops the count's handle and brings
 * _prevValue up to the balance.
 */
#include "game/ui/panel_coin.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PanelCoin);

namespace {
engine::Ref<PanelCoin>& LastOpen() {
    static engine::Ref<PanelCoin> last;
    return last;
}
}  // namespace

void PanelCoin::Reflect(engine::Fields& f) { f("text", text)("_coinPosition", _coinPosition); }

PanelCoin* PanelCoin::PanelCoinLastOpen() { return LastOpen().Get(); }

engine::Transform* PanelCoin::CoinPosition() const { return _coinPosition ? &_coinPosition->GetTransform() : &GetTransform(); }

void PanelCoin::Awake() {
    _prevValue = Saves::SoftCurrency().Value();
    Listen(Saves::SoftCurrency().OnChanged, &PanelCoin::OnBalanceChanged);
    Show(_prevValue);
}

void PanelCoin::OnEnable() {
    LastOpen().Reset(this);
    Show(Saves::SoftCurrency().Value());
    _activeSelf = true;
}

void PanelCoin::OnDisable() {
    _activeSelf = false;
    _corDoCount = {};
    _prevValue = Saves::SoftCurrency().Value();
    Show(_prevValue);
}

void PanelCoin::OnBalanceChanged(int value) {
    Show(value);
    // From 100, spending down to 60 lowers the start to 60; a later gain to 150 leaves it there,
    // so the next count runs from 60 to 150.
    if (value < _prevValue) _prevValue = value;
}

void PanelCoin::Show(int value) {
    if (auto* t = text.Get()) t->text = std::to_string(value);
}

void PanelCoin::PlayAnimationCounter() {
    if (!_activeSelf || !IsActiveAndEnabled()) return;
    // DoCount stores its new start only when it finishes, so a restarted count begins from the
    // same value again.
    if (_corDoCount) StopRoutine(_corDoCount);
    Show(_prevValue);
    _corDoCount = StartRoutine(DoCount());
}

engine::Routine PanelCoin::DoCount() {
    co_await engine::WaitForSeconds{TIME_DELAY};
    const int from = _prevValue;
    for (float elapsed = 0; elapsed < TIME_DURATION_COUNT; elapsed += engine::Time::DeltaTime()) {
        // Read again each frame, so a balance change during the count moves the target. From 100
        // to 200, halfway through shows 150.
        const int to = Saves::SoftCurrency().Value();
        Show(int(std::trunc(float(from) + float(to - from) * (elapsed / TIME_DURATION_COUNT))));
        co_await engine::NextFrame{};
    }
    // The loop ends before the fraction reaches 1, so the exact balance is set here.
    _prevValue = Saves::SoftCurrency().Value();
    Show(_prevValue);
    _corDoCount = {};
}

}  // namespace game
