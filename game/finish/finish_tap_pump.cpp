#include "game/finish/finish_tap_pump.h"

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/input/input.h"
#include "game/core/game_events.h"
#include "game/growth/tap_grow_ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FinishTapPump);

void FinishTapPump::Reflect(engine::Fields& f) {
    f("_tapsPerHealth", _tapsPerHealth)("_maxHealth", _maxHealth)("_praiseEvery", _praiseEvery)("_fillBonus", _fillBonus);
}

void FinishTapPump::Awake() {
    Listen(GameEvents::OnFinishTapStart, &FinishTapPump::OnFinishTapStart);
    Listen(GameEvents::OnFinishTapStop, &FinishTapPump::OnFinishTapStop);
}

void FinishTapPump::OnFinishTapStart() {
    _isActive = true;
    _taps = 0;
    _pumped = 0;
    _isBonus = false;
}

void FinishTapPump::Update() {
    if (!_isActive) return;
    // A fast finger can tap more than once in a frame; each tap counts.
    for (int tap = engine::Input::GetMouseButtonDownCount(0); tap > 0; --tap) {
        ++_taps;
        if (_tapsPerHealth > 0 && _taps % _tapsPerHealth == 0 && _pumped < _maxHealth) {
            ++_pumped;
            const int praise = _praiseEvery > 0 && _pumped % _praiseEvery == 0 ? 1 : 0;
            GameEvents::OnFinishBonusAssTap.Raise(1, praise);
        }
    }
    // The bar only rises with taps, so after one tap of this phase its fill is this phase's.
    if (!_isBonus && _taps > 0 && TapGrowUI::AmountTap >= _fillBonus) {
        _isBonus = true;
        GameEvents::OnFinishBonusTap.Raise();
    }
}

}  // namespace game
