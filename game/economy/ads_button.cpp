/*
 * Both controls here pay from a callback that reaches them through a Ref, so a control that is
 * gone by then pays nothing. One applies the upgrade of the UpgradeButton found above it; the
 * other adds a fixed sum to the coin balance and signals the store around the advert. The guard is
 * told of a click only when rewards are not given at once.
 */
#include "game/economy/ads_button.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/economy/rewarded_ads_ability_control.h"
#include "game/economy/store_gifts.h"
#include "game/economy/upgrade_buttons.h"
#include "game/services/ad_placements.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AdsButton);
ENGINE_REGISTER_COMPONENT(AddCurrencyButton);

namespace {
// Before asking for an advert, tell the control's guard (it blocks a second tap).
void NotifyGuard(const engine::Component& control) {
    if (AdPlacements::RewardsAtOnce()) return;
    RewardedAdsAbilityControl::NotifyClick(&control);
}
}  // namespace

UpgradeButton* AdsButton::Upgrade() const {
    // The search starts at the parent entity. Without a parent, or with no UpgradeButton above,
    // the result is null, which callers have to handle.
    engine::Transform* parent = GetTransform().Parent();
    return parent ? parent->GetEntity().GetComponentInParent<UpgradeButton>() : nullptr;
}

std::string AdsButton::Placement() const {
    const UpgradeButton* upgrade = Upgrade();
    return AdPlacements::UpgradePlacement(upgrade ? upgrade->SkillName() : "");
}

void AdsButton::ClickHandler() {
    NotifyGuard(*this);
    engine::Ref<AdsButton> self(this);
    AdPlacements::ShowRewarded(Placement(), [self] {
        if (AdsButton* button = self.Get()) button->Complete();
    });
}

void AdsButton::Complete() {
    // Written before the upgrade runs, so code reached from DoUpgradeAds already reads 1.
    Saves::DidUpgradeThisLevel().SetValue(1);
    if (UpgradeButton* upgrade = Upgrade()) upgrade->DoUpgradeAds();
}

void AddCurrencyButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_softCurrencyAmount", _softCurrencyAmount)("_text", _text)("_fxCoin", _fxCoin);
}

void AddCurrencyButton::OnEnable() {
    if (auto* t = _text.Get()) t->text = "+" + std::to_string(_softCurrencyAmount);
    if (auto* fx = _fxCoin.Get()) {
        // Undoes Pay, which leaves the effect under the parent and switched on.
        fx->GetTransform().SetParent(&GetTransform(), false);
        fx->SetActive(false);
    }
}

void AddCurrencyButton::ClickHandler() {
    engine::Ref<AddCurrencyButton> self(this);
    auto pay = [self] {
        if (AddCurrencyButton* button = self.Get()) button->Pay();
    };
    // On this path OnShowRewarded is not raised; listeners get only OnRewardedComplete, from Pay.
    if (AdPlacements::RewardsAtOnce()) return pay();
    NotifyGuard(*this);
    StoreGifts::OnShowRewarded().Raise();
    AdPlacements::ShowRewarded(AdPlacements::ShopCoins, pay);
}

void AddCurrencyButton::Pay() {
    // Each completed request pays again: with an amount of 100, two of them add 200.
    Saves::SoftCurrency().Add(_softCurrencyAmount);
    StoreGifts::OnRewardedComplete().Raise();
    if (auto* fx = _fxCoin.Get()) {
        // Under the parent the effect no longer depends on this button's entity staying active.
        if (engine::Transform* parent = GetTransform().Parent()) fx->GetTransform().SetParent(parent, true);
        fx->SetActive(true);
        if (auto* ps = fx->GetComponent<engine::ParticleSystem>()) ps->Play();
    }
}

}  // namespace game
