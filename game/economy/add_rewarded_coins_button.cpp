/*
 * A click leads to a request whose callback pays, and the paid flag, cleared on each enable, stops
 * further clicks and late callbacks from paying again. Paying adds the coins to the balance, moves
 * the effects out to the parent, informs the win panel and finally switches this entity off.
 */
#include "game/economy/add_rewarded_coins_button.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/economy/rewarded_ads_ability_control.h"
#include "game/services/ad_placements.h"
#include "game/services/advertising.h"
#include "game/ui/panel_coin.h"
#include "game/ui/win_panel_base.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AddRewardedCoinsButton);

void AddRewardedCoinsButton::Reflect(engine::Fields& f) {
    f("_button", _button)("_buttonText", _buttonText)("_noThanksText", _noThanksText)("_continueText", _continueText)(
        "_continueButton", _continueButton)("_fx", _fx)("_ifFirstSession", _ifFirstSession)("_bonusGateX", _bonusGateX)(
        "_rewardedCoinsForButton", _rewardedCoinsForButton);
}

void AddRewardedCoinsButton::Awake() {
    if (auto* b = _button.Get()) Listen(b->onClick, &AddRewardedCoinsButton::OnClick);
}

void AddRewardedCoinsButton::OnEnable() {
    _isSuccsed = false;
    if (Advertising* ads = Advertising::Instance()) Listen(ads->OnRewardedAdClosed, &AddRewardedCoinsButton::OnAdvertClosed);
    ShowText();
    // AddCoins leaves the effects playing under the parent, so each enable brings them back under
    // the button and hides them until the next payment.
    for (auto& fx : _fx)
        if (auto* e = fx.Get()) {
            e->SetActive(false);
            e->GetTransform().SetParent(&GetTransform(), false);
        }
}

void AddRewardedCoinsButton::SetRewardedCoinsForButton(int coins) {
    _rewardedCoinsForButton = coins;
    ShowText();
}

void AddRewardedCoinsButton::ShowText() {
    if (auto* t = _buttonText.Get()) t->text = std::to_string(_rewardedCoinsForButton);
}

std::string AddRewardedCoinsButton::Placement() const { return AdPlacements::BonusCoinsPlacement(_bonusGateX); }

void AddRewardedCoinsButton::OnClick() {
    if (_isSuccsed) return;
    if (!_ifFirstSession && !AdPlacements::RewardsAtOnce()) RewardedAdsAbilityControl::NotifyClick(_button ? static_cast<const engine::Component*>(_button.Get()) : this);
    engine::Ref<AddRewardedCoinsButton> self(this);
    // The callback can arrive after the button is gone or has been paid by another request, so
    // both are checked again here.
    AdPlacements::ShowBonusCoins(_bonusGateX, _ifFirstSession, [self] {
        if (auto* button = self.Get(); button && !button->_isSuccsed) button->AddCoins();
    });
}

void AddRewardedCoinsButton::OnAdvertClosed() {
    // Once the button has paid, a close event is dropped here, so listeners hear only of adverts
    // that closed without a payment so far.
    if (!_isSuccsed) OnRewardedClosed.Raise();
}

void AddRewardedCoinsButton::AddCoins() {
    _isSuccsed = true;
    // Pays _rewardedCoins, not _rewardedCoinsForButton, which is the number on the label; whoever
    // sets up the button sets both.
    Saves::SoftCurrency().Add(_rewardedCoins);
    if (PanelCoin* counter = PanelCoin::PanelCoinLastOpen()) counter->PlayAnimationCounter();
    if (auto* e = _noThanksText.Get()) e->SetActive(false);
    engine::Transform* parent = GetTransform().Parent();
    for (auto& fx : _fx)
        if (auto* e = fx.Get()) {
            // The effects must leave this entity before it is switched off below, or they would
            // disappear with it.
            if (parent) e->GetTransform().SetParent(parent, true);
            e->SetActive(true);
            if (auto* ps = e->GetComponent<engine::ParticleSystem>()) ps->Play();
        }
    if (!_ifFirstSession) {
        if (auto* e = _continueText.Get()) e->SetActive(true);
        if (auto* e = _continueButton.Get()) e->SetActive(true);
    }
    if (auto* panel = GetComponentInParent<WinPanelBase>()) panel->Reward(_ifFirstSession);
    GetEntity().SetActive(false);
}

}  // namespace game
