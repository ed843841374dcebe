/*
 * Credits the coins of an ordinary win and lets the gift bar decide what follows. SetData works
 * out the sum; Initialise pays it, starts the count, sets the advert button's amounts and starts
 * the bar. The bar's events then lead to the coins button, the new title or the timed closing.
 * Awake must bind those events before SetData runs, because refreshing the bar can raise one at
 * once. _closed, reset at each enable, lets the screen leave once per showing.
 */
#include "game/ui/win_game_logic.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/scheduling.h"
#include "game/economy/add_rewarded_coins_button.h"
#include "game/economy/gift_panel.h"
#include "game/economy/upgrade_buttons.h"
#include "game/services/ad_placements.h"
#include "game/ui/panel_coin.h"
#include "game/ui/win_panel_base.h"

namespace game {

ENGINE_REGISTER_COMPONENT(WinGameLogic);
ENGINE_REGISTER_HANDLERS(WinGameLogic, {"CloseWinGatePanel", &WinGameLogic::CloseWinGatePanel});

void WinGameLogic::Reflect(engine::Fields& f) {
    f("_moneyCount", _moneyCount)("_titleWin", _titleWin)("_rewardIncrease", _rewardIncrease)(
        "_imageTitle", _imageTitle)("_spriteTitle", _spriteTitle)("_addRewardedCoinsButton", _addRewardedCoinsButton)(
        "_giftPanelController", _giftPanelController);
}

// The gift bar's reactions, from the screen's creation on (it reports every skin owned as soon as
// it is refreshed).
void WinGameLogic::Awake() {
    // Without a gift bar nothing is bound, and Initialise shows the coins button straight away.
    if (GiftPanelController* gift = _giftPanelController.Get()) {
        Listen(gift->OnGiftProgressNotComplete, &WinGameLogic::ShowCoinsButton);
        Listen(gift->OnInitFullItem, &WinGameLogic::ShowCoinsButton);
        Listen(gift->OnGiftProgressComplete, &WinGameLogic::OnGiftTaken);
        Listen(gift->OnGiftProgressFillComplete, &WinGameLogic::OnSkinRevealed);
    }
}

void WinGameLogic::OnEnable() { _closed = false; }

void WinGameLogic::SetData(const DataPtr& data) {
    const int base = GameSettingsManager::CurrentGameSettings()._baseCoinFinish;
    // Missing data counts as 0 coins, so the finish base is still paid. Each call credits the sum
    // again, so a showing needs exactly one.
    _factoryCoin = UpgradeIncome::ApplayUpgradeIncome((data ? data->GetData<int>() : 0) + base);
    Initialise();
}

void WinGameLogic::Initialise() {
    if (auto* t = _titleWin.Get()) t->text = "胜利!";
    if (auto* img = _imageTitle.Get(); img && !_spriteTitle.empty() && _spriteTitle[0]) img->sprite = _spriteTitle[0];
    _lastCoin = _factoryCoin;
    // Paid before any animation starts, so the stored amount does not depend on the count being
    // seen to its end.
    Saves::SoftCurrency().Add(_lastCoin);
    if (PanelCoin* counter = PanelCoin::PanelCoinLastOpen()) counter->PlayAnimationCounter();
    // The amount counts up to what was credited, so the player sees what the win was worth.
    if (IsActiveAndEnabled()) StartRoutine(CountCoinText(_moneyCount, 0, _lastCoin, DURATION_COIN));
    else if (auto* t = _moneyCount.Get()) t->text = std::to_string(_lastCoin);
    GiftPanelController* gift = _giftPanelController.Get();
    if (auto* button = _addRewardedCoinsButton.Get()) {
        // With 100 coins and an increase of 2, this call gets 300 and the next one 200; the
        // difference is the 100 already credited.
        button->SetRewardedCoinsForButton(_lastCoin + _lastCoin * _rewardIncrease);
        button->SetRewardedCoins(_rewardIncrease * _lastCoin);
        // With a gift bar the offer waits until its fill ends short of a gift.
        button->GetEntity().SetActive(!gift);
    }
    if (gift) {
        // Must follow the hiding of the button above: the refresh can raise OnInitFullItem at
        // once, and a later SetActive(false) would undo what ShowCoinsButton did.
        gift->UpdateProgressGift();
        gift->ToPLayAnimationGift();
    }
}

void WinGameLogic::ShowCoinsButton() {
    // Once the button has succeeded, a gift event no longer brings it back.
    if (auto* button = _addRewardedCoinsButton.Get(); button && !button->IsSuccsed()) button->GetEntity().SetActive(true);
}

void WinGameLogic::OnSkinRevealed() {
    if (auto* t = _titleWin.Get()) t->text = "新皮肤";
    if (auto* img = _imageTitle.Get(); img && _spriteTitle.size() > 1 && _spriteTitle[1]) img->sprite = _spriteTitle[1];
}

void WinGameLogic::OnGiftTaken() {
    const GiftPanelController* gift = _giftPanelController.Get();
    const int coins = gift ? gift->GiftCoins() : 0;
    if (coins > 0)
        if (PanelCoin* counter = PanelCoin::PanelCoinLastOpen()) counter->PlayAnimationCounter();
    // With 300 on show and a gift of 50 coins the text runs from 300 to 350. This method changes
    // the display and credits nothing itself.
    if (IsActiveAndEnabled()) StartRoutine(CountCoinText(_moneyCount, _lastCoin, _lastCoin + coins, DURATION_COIN));
    // The timer can outlast the screen, so it holds a ref instead of this and does nothing once
    // the screen is gone. It fires after 0.5 + 1.8 = 2.3 seconds.
    engine::Ref<WinGameLogic> self(this);
    FunctionTimer::Create([self] {
        if (WinGameLogic* logic = self.Get()) logic->CloseWinGatePanel();
    }, DURATION_COIN + HIDE_WIN, "CloseWin");
}

void WinGameLogic::CloseWinGatePanel() {
    if (_closed) return;
    // Set before the event is raised, so that a nested call, or the gift timer after a manual
    // close, returns at the check above.
    _closed = true;
    AdPlacements::TryWinInterstitial(WinInterstitialMoment::WinPanelClosed);
    GameEvents::OnRestartGame.Raise();
}

}  // namespace game
