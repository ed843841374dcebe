#include "game/ui/win_game_logic.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/economy/add_rewarded_coins_button.h"
#include "game/services/ad_placements.h"
#include "game/saves/saves.h"
#include "game/ui/win_panel_base.h"

namespace game {

ENGINE_REGISTER_COMPONENT(WinGameLogic);
ENGINE_REGISTER_HANDLERS(WinGameLogic, {"CloseWinGatePanel", &WinGameLogic::CloseWinGatePanel});

void WinGameLogic::Reflect(engine::Fields& f) {
    f("_moneyCount", _moneyCount)("_titleWin", _titleWin)("_rewardIncrease", _rewardIncrease)(
        "_imageTitle", _imageTitle)("_spriteTitle", _spriteTitle)("_addRewardedCoinsButton", _addRewardedCoinsButton);
}

void WinGameLogic::OnEnable() { _closed = false; }

void WinGameLogic::SetData(const DataPtr& data) {
    auto* manager = GameSettingsManager::Instance();
    const GameSettings* s = manager ? manager->GetGameSettings() : nullptr;
    const int base = s ? s->_baseCoinFinish : GameSettings()._baseCoinFinish;
    _factoryCoin = (data ? data->GetData<int>() : 0) + base;
    Initialise();
}

void WinGameLogic::Initialise() {
    if (auto* t = _titleWin.Get()) t->text = "胜利!";
    if (auto* img = _imageTitle.Get(); img && !_spriteTitle.empty() && _spriteTitle[0]) img->sprite = _spriteTitle[0];
    _lastCoin = _factoryCoin;
    Saves::SoftCurrency().Add(_lastCoin);
    // The amount counts up to what was credited, so the player sees what the win was worth.
    if (IsActiveAndEnabled()) StartRoutine(CountCoinText(_moneyCount, 0, _lastCoin, DURATION_COIN));
    else if (auto* t = _moneyCount.Get()) t->text = std::to_string(_lastCoin);
    if (auto* button = _addRewardedCoinsButton.Get()) {
        button->SetRewardedCoinsForButton(_lastCoin + _lastCoin * _rewardIncrease);
        button->SetRewardedCoins(_rewardIncrease * _lastCoin);
        // Without a gift bar to fill first, the offer is made at once; the gift bar shows it once
        // its fill ends short of a gift.
        button->GetEntity().SetActive(true);
    }
}

void WinGameLogic::CloseWinGatePanel() {
    if (_closed) return;
    _closed = true;
    AdPlacements::TryWinInterstitial(WinInterstitialMoment::WinPanelClosed);
    GameEvents::OnRestartGame.Raise();
}

}  // namespace game
