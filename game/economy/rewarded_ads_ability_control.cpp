/*
 * Keeps a rewarded control's look and clickability in step with advert availability, which it
 * reads on enable and then follows through the service's change event. Both paths end in
 * LookForAvailability(), which also respects the block started by a click. The block is a timed
 * routine that shows the unavailable look, then reads the service again. Callers report a click
 * through NotifyClick() before asking for the advert.
 */
#include "game/economy/rewarded_ads_ability_control.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/services/ad_placements.h"
#include "game/services/advertising.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RewardedAdsAbilityControl);

void RewardedAdsAbilityControl::Reflect(engine::Fields& f) {
    f("_adsIcon", _adsIcon)("_indicator", _indicator)("_glossFX", _glossFX)("_animator", _animator)("_adsHide", _adsHide)(
        "_adsShow", _adsShow)("_spriteHideBtn", _spriteHideBtn)("_spriteShowBtn", _spriteShowBtn)(
        "_rotationEuler", _rotationEuler)("_button", _button);
}

bool RewardedAdsAbilityControl::ServiceAvailable() {
    const Advertising* ads = Advertising::Instance();
    return ads && ads->IsRewardedVideoAvailable();
}

void RewardedAdsAbilityControl::OnEnable() {
    // An assigned button wins; otherwise the one on this entity is used, then one among its
    // children.
    if (!_button) {
        engine::Button* b = GetComponent<engine::Button>();
        _button.Reset(b ? b : GetComponentInChildren<engine::Button>(true));
    }
    if (Advertising* ads = Advertising::Instance())
        Listen(ads->RewardedVideoAvailabilityChanged, &RewardedAdsAbilityControl::LookForAvailability);
    // The event reports only changes, so the current state is applied once by hand.
    LookForAvailability(ServiceAvailable());
}

void RewardedAdsAbilityControl::OnDisable() {
    if (auto* e = _adsIcon.Get()) e->SetActive(false);
    if (auto* e = _indicator.Get()) e->SetActive(false);
    _blocked = false;  // the block's routine ends with the disable
}

void RewardedAdsAbilityControl::LookForAvailability(bool available) {
    _looksAvailable = available;
    // A reward that needs no advert is paid at once: the control keeps working, only the look says
    // that no advert is ready. A running block keeps it shut.
    if (auto* b = _button.Get()) b->interactable = !_blocked && (available || AdPlacements::RewardsAtOnce());
    if (auto* e = _adsIcon.Get()) e->SetActive(available);
    if (auto* e = _glossFX.Get()) e->SetActive(available);
    for (auto& e : _adsShow)
        if (e) e->SetActive(available);
    if (auto* e = _indicator.Get()) {
        e->SetActive(!available);
        // Each switch to the unavailable look restarts the indicator from the authored angle;
        // Update() turns it from there.
        if (!available) e->GetTransform().SetLocalEulerAngles(_rotationEuler);
    }
    for (auto& e : _adsHide)
        if (e) e->SetActive(!available);
    if (auto* a = _animator.Get()) a->SetTrigger(available ? "Play" : "Stop");
    ApplyPicture(available);
}

void RewardedAdsAbilityControl::ApplyPicture(bool available) {
    engine::Button* b = _button.Get();
    auto* image = b ? b->GetComponent<engine::Image>() : nullptr;
    // Both sprites must be set; with only one, the picture is left alone, as it could not be
    // switched back.
    if (image && _spriteHideBtn && _spriteShowBtn) image->sprite = available ? _spriteShowBtn : _spriteHideBtn;
}

void RewardedAdsAbilityControl::NotifyClick(const engine::Component* control) {
    if (!control) return;
    if (auto* guard = control->GetComponent<RewardedAdsAbilityControl>()) guard->OnClick();
}

// Leaves clickability, icons and animation untouched.
void RewardedAdsAbilityControl::CheckedAds() { ApplyPicture(ServiceAvailable()); }

void RewardedAdsAbilityControl::OnClick() {
    if (_blocked || !IsActiveAndEnabled()) return;
    // Set before the routine starts, because its first step computes clickability from this flag.
    _blocked = true;
    _corBloking = StartRoutine(Block());
}

engine::Routine RewardedAdsAbilityControl::Block() {
    LookForAvailability(false);
    // Real time, so the block also ends while game time is paused or slowed. An availability event
    // in between may restore the ready look, but the button stays shut.
    co_await engine::WaitForSecondsRealtime{TIME_BLOCK};
    // Must be cleared before the refresh, or the button would remain disabled. Availability is
    // read anew because it may have changed during the wait.
    _blocked = false;
    LookForAvailability(ServiceAvailable());
}

void RewardedAdsAbilityControl::Update() {
    engine::Entity* indicator = _indicator.Get();
    if (!indicator || !indicator->ActiveSelf()) return;
    engine::Transform& t = indicator->GetTransform();
    engine::Vec3 e = t.LocalEulerAngles();
    // Unscaled time keeps it turning during a pause; a 0.02 second frame turns it by 1.1 degrees.
    e.z -= INDICATOR_SPEED * engine::Time::UnscaledDeltaTime();
    t.SetLocalEulerAngles(e);
}

}  // namespace game
