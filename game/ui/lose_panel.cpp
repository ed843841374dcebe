/*
 * Puts the lose screen into its opening state and pays its coins when the component is enabled.
 * OnEnable resets the bar and the visible parts, credits the balance, then starts the counting
 * text and refreshes the gift bar. The credit comes before the count and does not wait for it, so
 * closing the panel early costs the player nothing.
 */
#include "game/ui/lose_panel.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/economy/gift_panel.h"
#include "game/ui/win_panel_base.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SetGameLoseData);

void SetGameLoseData::Reflect(engine::Fields& f) {
    f("_usualyLose", _usualyLose)("_timeDuration", _timeDuration)("_progressBarOrange", _progressBarOrange)(
        "_restartButton", _restartButton)("_fullRewardGO", _fullRewardGO)("_healthGO", _healthGO)("_coins", _coins)(
        "_moneyCount", _moneyCount)("_giftPanelController", _giftPanelController);
}

void SetGameLoseData::OnEnable() {
    if (auto* bar = _progressBarOrange.Get()) bar->fillAmount = 0;
    if (auto* e = _fullRewardGO.Get()) e->SetActive(false);
    if (auto* e = _healthGO.Get()) e->SetActive(false);
    if (auto* e = _usualyLose.Get()) e->SetActive(true);
    if (auto* e = _restartButton.Get()) e->SetActive(true);
    _isComplete = true;
    // Runs on each enable, so a single loss must open the panel only once.
    Saves::SoftCurrency().Add(_coins);
    StartRoutine(CountCoinText(_moneyCount, 0, _coins, _timeDuration));
    // The gift bar shows where it stands; a loss adds nothing to it.
    if (GiftPanelController* gift = _giftPanelController.Get()) gift->UpdateProgressGift();
}

}  // namespace game
