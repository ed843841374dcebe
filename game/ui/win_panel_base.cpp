/*
 * Holds what the win screens share: a coin text that counts frame by frame, the start of a step
 * sequence and the handed coins. DoCoin keeps the handle of its count, so a new count replaces the
 * old one instead of both writing to the same text.
 */
#include "game/ui/win_panel_base.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/ui/text.h"
#include "game/economy/add_rewarded_coins_button.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BaseWinSequence);

engine::Routine CountCoinText(engine::Ref<engine::Text> text, int from, int to, float seconds) {
    // A duration of 0 or less skips the loop, and with it the division. Counting 0 to 100 over 0.5
    // seconds shows 50 at 0.25.
    for (float elapsed = 0; elapsed < seconds; elapsed += engine::Time::DeltaTime()) {
        if (!text) co_return;
        const float share = elapsed / seconds;
        text->text = std::to_string(int(std::trunc(float(from) + float(to - from) * share)));
        co_await engine::NextFrame{};
    }
    // The loop stops short of the full share, so the exact end value is written here.
    if (text) text->text = std::to_string(to);
}

void BaseWinSequence::Reflect(engine::Fields& f) {
    f("_sequences", _sequences)("_sequencesGift", _sequencesGift)("_sequencesRewardComplete", _sequencesRewardComplete)(
        "_sequencesDisable", _sequencesDisable);
}

void BaseWinSequence::Run(const Steps& steps) {
    if (IsActiveAndEnabled()) StartRoutine(RunSequence(steps));
}

void WinPanelBase::Reflect(engine::Fields& f) {
    f("_titleWin", _titleWin)("_moneyCount", _moneyCount)("_addRewardedCoinsButton", _addRewardedCoinsButton)(
        "_baseWinSequences", _baseWinSequences);
}

void WinPanelBase::SetData(const DataPtr& data) { _coins = data ? data->GetData<int>() : 0; }

void WinPanelBase::DoCoin(int from, int to, float seconds) {
    if (_count) StopRoutine(_count);
    _count = {};
    if (IsActiveAndEnabled()) _count = StartRoutine(CountCoinText(_moneyCount, from, to, seconds));
    else if (auto* t = _moneyCount.Get()) t->text = std::to_string(to);
}

}  // namespace game
