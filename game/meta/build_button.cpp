/*
 * Drives the meta screen's build button from the coin balance to the finished purchase. Balance
 * changes go through ToChekedBuy, which sets the button's looks and attaches or drops the click
 * listener. A press enters OnClicked, which builds straight away or first shows a rewarded video,
 * and both routes meet in ToBuildBuilding. The id, cost and location level must be set before a
 * press, because the events and the payment read them then. _isBuild marks the offer as used until
 * OnButtonActivated clears it.
 */
#include "game/meta/build_button.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/enums.h"
#include "game/core/saves/saves.h"
#include "game/core/vibration_config.h"
#include "game/meta/meta_game_controller.h"
#include "game/meta/meta_helpers.h"
#include "game/services/ad_placements.h"
#include "game/ui/ui.h"

namespace game {

ENGINE_REGISTER_COMPONENT(BuildButtonComponent);
ENGINE_REGISTER_HANDLERS(BuildButtonComponent, {"OnClickUIBuild", [](BuildButtonComponent& b) { b.OnClickUIBuild(false); }},
                         {"OnClickUIBuildAds", [](BuildButtonComponent& b) { b.OnClickUIBuild(true); }});

void BuildButtonComponent::Reflect(engine::Fields& f) {
    f("_rewardedAdsAbilityControl", _rewardedAdsAbilityControl)("_vibroClick", _vibroClick)("_text", _text)(
        "_label", _label)("_adsIcon", _adsIcon)("_adsText", _adsText)("_premiumIcon", _premiumIcon)("_glossFx", _glossFx)(
        "_hammerIcon", _hammerIcon)("_spritesBtn", _spritesBtn)("_spritesHammer", _spritesHammer)(
        "_tutorialFinger", _tutorialFinger)("_id", _id)("_cost", _cost)("_buttonBuy", _buttonBuy);
}

void BuildButtonComponent::Awake() {
    if (!_buttonBuy) _buttonBuy.Reset(GetComponentInChildren<engine::Button>(true));
}

void BuildButtonComponent::Start() { Listen(Saves::SoftCurrency().OnChanged, &BuildButtonComponent::OnBalanceChanged); }

bool BuildButtonComponent::IsShown() const { return _buttonBuy && _buttonBuy->GetEntity().ActiveInHierarchy(); }

void BuildButtonComponent::Show() {
    if (!_buttonBuy) return;
    _buttonBuy->GetEntity().SetActive(true);
    if (auto* animator = _buttonBuy->GetComponent<engine::Animator>()) animator->SetTrigger("Open");
}

void BuildButtonComponent::Hide() {
    if (_buttonBuy) _buttonBuy->GetEntity().SetActive(false);
}

// An index beyond either sprite list leaves that image as it was, so the two lists may differ in
// length.
void BuildButtonComponent::SetLooks(std::size_t index) {
    if (_buttonBuy && index < _spritesBtn.size())
        if (auto* image = _buttonBuy->GetComponent<engine::Image>()) image->sprite = _spritesBtn[index];
    if (_hammerIcon && index < _spritesHammer.size()) _hammerIcon->sprite = _spritesHammer[index];
}

void BuildButtonComponent::SetClick(bool isAds) {
    if (!_buttonBuy) return;
    // The subscription is kept in a member so that ToChekedBuy can drop it when the balance falls
    // short.
    _click = _buttonBuy->onClick.Listen([this, isAds] { OnClicked(isAds); });
}

void BuildButtonComponent::OnButtonActivated() {
    // Cleared before the price check, since ToChekedBuy ends by hiding the button while this flag
    // is set.
    _isBuild = false;
    ToChekedBuy(Saves::SoftCurrency().Value());
    if (_buttonBuy) _buttonBuy->interactable = true;
    SetLooks(0);
}

void BuildButtonComponent::ToChekedBuy(int amount) {
    if (_text) _text->text = std::to_string(_cost);
    if (amount == _cost) {
        if (_buttonBuy) _buttonBuy->interactable = true;
        meta::SetActive(_rewardedAdsAbilityControl, false);
        SetLooks(0);
        meta::SetActive(_glossFx, true);
        if (_text) _text->GetEntity().SetActive(true);
        meta::SetActive(_label, true);
        meta::SetActive(_adsIcon, false);
        meta::SetActive(_adsText, false);
        SetClick(false);
    } else {
        // Short of the price: the button stays but cannot be pressed.
        if (_buttonBuy) _buttonBuy->interactable = false;
        SetLooks(1);
        meta::SetActive(_glossFx, false);
        _click.Reset();
    }
    // A balance change that arrives after the build still refreshes the widgets, but the button
    // must stay hidden.
    if (_isBuild) Hide();
}

// The balance is capped because ToChekedBuy tests for equality. With a cost of 100, a balance of
// 250 becomes 100 and passes, while 60 stays 60 and fails.
void BuildButtonComponent::OnBalanceChanged(int balance) { ToChekedBuy(std::min(balance, _cost)); }

void BuildButtonComponent::SetPremium(bool isPremium) { meta::SetActive(_premiumIcon, isPremium); }

void BuildButtonComponent::OnClicked(bool isAds) {
    if (_isBuild) return;  // one build per press; the button hides right after
    if (!isAds || AdPlacements::RewardsAtOnce()) {
        ToBuildBuilding(isAds);
        return;
    }
    UI* ui = UI::Instance();
    // The meta-game's own screen when the switcher has none open.
    const int panel = ui && ui->CurrentPanelId() >= 0 ? ui->CurrentPanelId() : int(PanelId::Location);
    // The video can outlast this component, so the callback holds a reference it can test instead
    // of a bare pointer.
    engine::Ref<BuildButtonComponent> self(this);
    AdPlacements::ShowBuildStep(static_cast<PanelId>(panel), [self] {
        if (self) self->ToBuildBuilding(true);
    });
}

void BuildButtonComponent::ToBuildBuilding(bool isAds) {
    if (_isBuild) return;
    // Set before any event is raised or coins are spent, so that a call coming back in from a
    // listener returns at the guard above.
    _isBuild = true;
    // Raised ahead of OnBuild so that listeners know which building and level are meant when the
    // build request arrives.
    OnSelected.Raise(_id, _locationLevel);
    if (!isAds) Saves::SoftCurrency().Add(-_cost);
    OnBuild.Raise(true, isAds);
    if (_vibroClick) _vibroClick->Vibrate();
    if (auto* meta = MetaGameController::Instance()) meta->IsWorldClickBuild = false;
    Hide();
}

}  // namespace game
