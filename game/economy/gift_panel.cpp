/*
 * Runs a saved gift bar from 0 to 100 through its cycle. UpdateProgressGift draws the saved value
 * and settles on a skin; ToPLayAnimationGift then saves the increased value and animates towards
 * it, and a full bar puts up the offer. Taking the gift unlocks the skin or pays coins, refusing
 * it marks the skin as last choice, and both clear the saved skin and empty the bar.
 * UpdateProgressGift has to run first, because it records the value the animation starts from.
 */
#include "game/economy/gift_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/scheduling.h"
#include "game/core/vibration_config.h"
#include "game/economy/rewarded_ads_ability_control.h"
#include "game/player/player_skin.h"
#include "game/services/ad_placements.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GiftPanelController);
ENGINE_REGISTER_COMPONENT(OpenGiftButton);
ENGINE_REGISTER_COMPONENT(GiftWinRefuseButton);
ENGINE_REGISTER_COMPONENT(GiftBox);
ENGINE_REGISTER_HANDLERS(GiftBox, {"OpenSkin", &GiftBox::OpenSkin});

void GiftPanelController::Reflect(engine::Fields& f) {
    f("_animatorGift", _animatorGift)("_giftAdsButton", _giftAdsButton)("_rewaredImage", _rewaredImage)(
        "_openGiftButton", _openGiftButton)("_progressPanel", _progressPanel)("_giftCoins", _giftCoins)(
        "_giftFill", _giftFill)("_textGift", _textGift)("_fillCurve", _fillCurve)("_delay", _delay)(
        "_duration", _duration)("_playerGift", _playerGift)("_playerGiftQuestion", _playerGiftQuestion)(
        "_maxAnimations", _maxAnimations)("_giftPicture", _giftPicture)("_giftQuestionPicture", _giftQuestionPicture)(
        "_questionColor", _questionColor)("_hideWhileOffered", _hideWhileOffered);
}

void GiftPanelController::Awake() {
    if (OpenGiftButton* button = _openGiftButton.Get())
        Listen(button->OpenAfterGift, [this] { OnGiftProgressComplete.Raise(); });
}

void GiftPanelController::OnEnable() {
    const GameSettings& s = GameSettingsManager::CurrentGameSettings();
    // The step is fixed on enable: when ShowButtons later sets GiftFirstComplete to 1, the change
    // from the first step to the regular one waits for the next enable.
    _giftProgress = Saves::GiftFirstComplete().Value() == 1 ? s._giftProgressDelta : s._giftProgressDeltaFirst;
}

// With 80 saved and a step of 20 the sum is 100 and the answer is true. Ask before
// ToPLayAnimationGift, which saves the step; afterwards the same step would be counted twice.
bool GiftPanelController::CheckGiftopen() const { return Saves::GiftProgress().Value() + _giftProgress >= GIFT_COMPLETE; }

void GiftPanelController::ShowOffer(bool shown) {
    if (auto* b = _openGiftButton.Get()) b->GetEntity().SetActive(shown);
    if (auto* e = _giftAdsButton.Get()) e->SetActive(shown);
    for (auto& e : _hideWhileOffered)
        if (e) e->SetActive(!shown);
}

void GiftPanelController::UpdateProgressGift() {
    const float progress = Saves::GiftProgress().Value();
    // Kept as the start of the fill animation, because ToPLayAnimationGift overwrites the saved
    // value before it animates.
    _lastValueGift = progress;
    if (auto* e = _progressPanel.Get()) e->SetActive(true);
    if (_openGiftButton) {
        // A bar that was saved full goes straight to the offer without filling, and Hide switches
        // off again the progress panel enabled above.
        if (progress >= GIFT_COMPLETE) {
            if (auto* a = _animatorGift.Get()) a->SetTrigger("Open_Pose");
            Hide();
            ShowOffer(true);
        } else {
            ShowOffer(false);
        }
    }
    SetFill(progress);
    if (auto* b = _openGiftButton.Get()) {
        b->SetRewardedCoins(_giftCoins);
        b->SetAnimatorGift(_animatorGift.Get());
    }
    FindSkinStore();
}

void GiftPanelController::SetFill(float value) {
    const float amount = value / 100;
    if (auto* fill = _giftFill.Get()) fill->fillAmount = amount;
    // Truncating keeps the label from showing 100% early: 99.9 reads as 99%.
    if (auto* t = _textGift.Get()) t->text = std::to_string(int(std::trunc(amount * 100))) + "%";
    // When this does not hold, the mystery look stays as it is during the fill;
    // ToPLayAnimationGift sets it to 0 beforehand.
    if (Saves::IsWinPanelFirstValue()) SetQuestionBlend(amount);
}

void GiftPanelController::SetQuestionBlend(float amount) {
    if (auto* figure = _playerGiftQuestion.Get()) figure->SetBlendMaterial(amount);
    // The mystery picture comes out of its dark colour as the bar fills.
    if (auto* picture = _giftQuestionPicture.Get()) {
        const float k = std::clamp(amount, 0.0f, 1.0f);
        const engine::Color c = _questionColor;
        // Each channel moves towards 1 and alpha stays: a red of 0.12 at k = 0.5 becomes 0.12 +
        // 0.88 * 0.5 = 0.56, and at k = 1 the tint is white.
        picture->color = {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
    }
}

// The range ends below 2147483647, the key ChooseGift gives the refused skin, so a random key can
// never tie with it.
long long GiftPanelController::RandomKey() { return engine::Random::Range(0, 2147483646); }

std::optional<StoreGiftItem> GiftPanelController::ChooseGift(const std::vector<StoreGiftItem>& items,
                                                              const std::string& giftSkinId,
                                                              const std::string& giftLastId,
                                                              const std::function<bool(const StoreGiftItem&)>& locked) {
    // The same skin stays on offer across screens while it is locked; if it was unlocked in the
    // meantime, a new one is drawn below.
    if (const StoreGiftItem* saved = StoreGifts::Find(items, giftSkinId); saved && locked(*saved)) return *saved;
    std::optional<StoreGiftItem> chosen;
    long long chosenKey = 0;
    for (const StoreGiftItem& item : items) {
        if (!locked(item)) continue;
        // A random order with the refused skin behind every other.
        const long long key = item.Id() == giftLastId ? 2147483647LL : RandomKey();
        // The smallest key wins in a single pass without sorting: keys 70, 15 and 40 pick the
        // second item. The refused skin is still chosen when it is the only locked one, since the
        // first candidate is taken whatever its key.
        if (!chosen || key < chosenKey) chosen = item, chosenKey = key;
    }
    return chosen;
}

void GiftPanelController::FindSkinStore() {
    const std::vector<StoreGiftItem> items = StoreGifts::Items();
    std::optional<StoreGiftItem> gift =
        ChooseGift(items, Saves::GiftSkinId().Value(), Saves::GiftLastId().Value(), &StoreGifts::IsLocked);
    if (gift) {
        _skin = gift;
        ShowSkin(*gift);
        Saves::GiftSkinId().SetValue(gift->Id());
        return;
    }
    // Every skin is owned: the screen pays coins instead of this bar.
    _skin.reset();
    // A random owned skin still fills the pictures, but its id is not saved as the pending gift.
    if (!items.empty()) _skin = items[std::size_t(engine::Random::Range(0, int(items.size())))];
    // Raised before the entity is switched off below, so listeners run while the panel has not yet
    // been hidden by this method.
    OnInitFullItem.Raise();
    if (_skin) ShowSkin(*_skin);
    GetEntity().SetActive(false);
    if (auto* e = _progressPanel.Get()) e->SetActive(false);
}

void GiftPanelController::ShowSkin(const StoreGiftItem& item) {
    if (item._playerConfig) {
        if (auto* figure = _playerGift.Get()) figure->SelectedGift(*item._playerConfig, true);
        if (auto* figure = _playerGiftQuestion.Get()) figure->SelectedGift(*item._playerConfig, false);
    }
    // Her figure in the skin itself, as the store shows it; the mystery one is tinted until revealed.
    const std::shared_ptr<const engine::OverlayTexture> portrait = item.Portrait();
    const engine::SpritePtr picture = item.GiftSprite();
    for (engine::Image* image : {_giftPicture.Get(), _giftQuestionPicture.Get()})
        if (image) {
            // The sprite changes only when the item has one, but the texture is always assigned,
            // so a null portrait clears that of an earlier skin.
            if (picture) image->sprite = picture;
            image->texture = portrait;
        }
}

void GiftPanelController::Hide() {
    if (auto* e = _rewaredImage.Get()) e->SetActive(false);
    if (auto* e = _progressPanel.Get()) e->SetActive(false);
}

void GiftPanelController::ToPLayAnimationGift() {
    // A hidden bar, such as one FindSkinStore switched off, neither gains nor saves a step.
    if (!GetEntity().ActiveInHierarchy()) return;
    const float to = std::min(std::clamp(Saves::GiftProgress().Value() + _giftProgress, 0.0f, GIFT_COMPLETE), GIFT_COMPLETE);
    // Saved before the animation starts, so leaving the screen midway does not lose the step. The
    // value is capped: 90 with a step of 25 is saved as 100.
    Saves::GiftProgress().SetValue(to);
    if (_lastValueGift >= GIFT_COMPLETE) return;
    // A repeated call replaces the running animation; two at once would both write the fill.
    if (_fillRoutine) StopRoutine(_fillRoutine);
    if (!Saves::IsWinPanelFirstValue()) SetQuestionBlend(0);
    _fillRoutine = StartRoutine(Fill(_lastValueGift, to));
}

// Holds the old value for _delay, eases to the new one over _duration, then holds again before the
// outcome is shown. From 40 to 60, a curve value of 0.5 draws 50.
engine::Routine GiftPanelController::Fill(float from, float to) {
    SetFill(from);
    co_await engine::WaitForSeconds{_delay};
    const float change = to - from;
    for (float elapsed = 0; elapsed < _duration; elapsed += engine::Time::DeltaTime()) {
        SetFill(from + _fillCurve.Evaluate(elapsed / _duration) * change);
        co_await engine::NextFrame{};
    }
    // The loop stops before the end of the curve is drawn, so the last position is set here. A
    // _duration of 0 skips the loop, and with it the division, and lands here directly.
    SetFill(from + _fillCurve.Evaluate(1) * change);
    co_await engine::WaitForSeconds{_delay};
    ShowButtons();
}

void GiftPanelController::ShowButtons() {
    // Anything above 99 counts as full, so a small rounding error in the summed steps does not
    // keep the box shut.
    if (Saves::GiftProgress().Value() > 99) {
        Saves::GiftFirstComplete().SetValue(1);
        if (auto* a = _animatorGift.Get()) a->SetTrigger("Open");
        ShowOffer(true);
    } else {
        OnGiftProgressNotComplete.Raise();
    }
}

void GiftPanelController::OpenSkin() {
    if (!_skin) return;  // coins were given: nothing to reveal
    // The saved counter selects the reveal animation and wraps before use: with _maxAnimations at
    // 3 the IDs run 0, 1, 2, 0.
    if (Saves::SkinWin().Value() >= _maxAnimations) Saves::SkinWin().SetValue(0);
    if (PlayerGiftSkin* figure = _playerGift.Get())
        if (auto* a = figure->GetComponentInChildren<engine::Animator>()) {
            a->SetInteger("ID", Saves::SkinWin().Value());
            a->SetTrigger("Play");
        }
    Saves::SkinWin().Add(1);
    OnGiftProgressFillComplete.Raise();
}

void GiftBox::OpenSkin() {
    if (auto* panel = GetComponentInParent<GiftPanelController>()) panel->OpenSkin();
}

void OpenGiftButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_giftPanel", _giftPanel)("_show", _show)("_hide", _hide)("_durationAfterOpen", _durationAfterOpen)(
        "_vibrationConfigGift", _vibrationConfigGift)("_girlAnimator", _girlAnimator)(
        "_rewardedCoinsForButton", _rewardedCoinsForButton)("_animatorGift", _animatorGift);
}

void OpenGiftButton::SetAnimatorGift(engine::Animator* animator) { _animatorGift.Reset(animator); }

void OpenGiftButton::OpenGift() {
    if (_taken) return;
    engine::Ref<OpenGiftButton> self(this);
    auto take = [self] {
        // Checked again because the gift may have been taken, or the button destroyed, between the
        // click and the reward.
        if (OpenGiftButton* button = self.Get(); button && !button->_taken) button->ActionOpen();
    };
    if (AdPlacements::RewardsAtOnce()) return take();
    RewardedAdsAbilityControl::NotifyClick(GetButton());
    AdPlacements::ShowRewarded(AdPlacements::GiftBox, take);
}

void OpenGiftButton::ActionOpen() {
    _taken = true;
    if (_vibrationConfigGift) _vibrationConfigGift->Vibrate();
    if (auto* a = _animatorGift.Get()) a->SetTrigger("Get");
    if (auto* a = _girlAnimator.Get()) {
        a->SetInteger("ID", Saves::SkinWin().Value());
        a->SetTrigger("Play");
    }
    // Clearing the saved id makes the next FindSkinStore draw a new skin; the one to give now is
    // still held by the panel.
    Saves::GiftSkinId().SetValue("");
    GiftPanelController* panel = _giftPanel.Get();
    if (panel && panel->Skin()) StoreGifts::UnlockAndSelect(*panel->Skin());
    else Saves::SoftCurrency().Add(_rewardedCoinsForButton);
    Saves::GiftProgress().SetValue(0);
    for (auto& e : _hide)
        if (e) e->SetActive(false);
    for (auto& e : _show)
        if (e) e->SetActive(true);
    // The _hide list may just have switched this button off. In that case AfterOpen does not start
    // and OpenAfterGift is not raised, so keep the button's own entity and its parents out of that
    // list.
    if (IsActiveAndEnabled()) StartRoutine(AfterOpen());
}

engine::Routine OpenGiftButton::AfterOpen() {
    co_await engine::WaitForSeconds{_durationAfterOpen};
    OpenAfterGift.Raise();
    GetEntity().SetActive(false);
}

void GiftWinRefuseButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_giftPanel", _giftPanel);
}

void GiftWinRefuseButton::ClickHandler() {
    // A second tap would otherwise ask for the interstitial and restart the game again.
    if (_refused) return;
    _refused = true;
    AdPlacements::TryWinInterstitial(WinInterstitialMoment::GiftRefused);
    // A CloseWin timer still pending must not fire once the refusal has restarted the game.
    FunctionTimer::StopAllTimersWithName("CloseWin");
    const GiftPanelController* panel = _giftPanel.Get();
    Saves::GiftSkinId().SetValue("");
    // This id is what makes ChooseGift put the skin behind every other. It is read from the panel
    // because the saved id has just been cleared.
    if (panel && panel->Skin()) Saves::GiftLastId().SetValue(panel->Skin()->Id());
    Saves::GiftProgress().SetValue(0);
    // Raised last, so whatever the restart loads already reads the emptied bar and the refused id.
    GameEvents::OnRestartGame.Raise();
}

}  // namespace game
