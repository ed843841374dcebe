#pragma once
// The gift bar of the win and lose screens. Every won level adds a step (set by the remote gift
// pace); when the bar reaches 100 the gift box opens and the player may take the gift (after a
// rewarded advert) or refuse it. The gift is a locked store skin picked at random (the one refused
// last only when nothing else is left), kept in Saves.GiftSkinId until taken, refused or bought;
// with every skin owned the bar hides and the screen offers its coins button instead.
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/economy/store_gifts.h"
#include "game/ui/buttons.h"

namespace engine {
class Animator;
class Image;
class Text;
}  // namespace engine

namespace game {

class OpenGiftButton;
class PlayerGiftSkin;
class VibrationConfig;

class GiftPanelController : public engine::Component {
public:
    static constexpr float GIFT_COMPLETE = 100;

    // "_animatorGift", "_giftAdsButton", "_rewaredImage", "_openGiftButton", "_progressPanel",
    // "_giftCoins", "_giftFill", "_textGift", "_fillCurve", "_delay", "_duration", "_playerGift",
    // "_playerGiftQuestion", "_maxAnimations", and the interface pictures of the gift:
    // "_giftPicture" (plain) and "_giftQuestionPicture" (the mystery one, revealed as the bar fills),
    // "_questionColor" (the mystery picture's colour on an empty bar), "_hideWhileOffered" (controls
    // of the screen the take-or-refuse offer replaces)
    void Reflect(engine::Fields& f) override;

    engine::Event<> OnGiftProgressComplete;      // the gift was taken
    engine::Event<> OnGiftProgressFillComplete;  // the skin was revealed
    engine::Event<> OnGiftProgressNotComplete;   // the bar is not full after filling
    engine::Event<> OnInitFullItem;              // every skin is owned

    // Refreshes the bar from the saves and chooses the gift skin.
    void UpdateProgressGift();
    // Adds this level's step, filling the bar with its animation (only while the bar is shown).
    void ToPLayAnimationGift();
    // Would this level's step fill the bar?
    bool CheckGiftopen() const;
    void Hide();
    // The reveal of the skin won (bound to the screen's animation or controls).
    void OpenSkin();

    // The coins a taken gift pays: its coins when there is no skin to give.
    int GiftCoins() const { return _skin ? 0 : _giftCoins; }
    const std::optional<StoreGiftItem>& Skin() const { return _skin; }
    float Step() const { return _giftProgress; }
    bool IsFilling() const { return static_cast<bool>(_fillRoutine); }

    // The gift among `items` for the saved gift and last refused ids: the saved one while it is
    // locked, else a random locked one with the refused one last, else none (every item owned).
    // `locked` answers for an item.
    static std::optional<StoreGiftItem> ChooseGift(const std::vector<StoreGiftItem>& items, const std::string& giftSkinId,
                                                   const std::string& giftLastId,
                                                   const std::function<bool(const StoreGiftItem&)>& locked);
    // The offer to take or refuse the gift is up (bar full).
    void ShowOffer(bool shown);
    static long long RandomKey();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void SetFill(float value);
    void FindSkinStore();
    void ShowSkin(const StoreGiftItem& item);
    void SetQuestionBlend(float amount);
    engine::Routine Fill(float from, float to);
    void ShowButtons();

    engine::Ref<engine::Animator> _animatorGift;
    engine::Ref<engine::Entity> _giftAdsButton, _rewaredImage, _progressPanel;
    engine::Ref<OpenGiftButton> _openGiftButton;
    int _giftCoins = 200;
    engine::Ref<engine::Image> _giftFill;
    engine::Ref<engine::Text> _textGift;
    engine::AnimationCurve _fillCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float _delay = 0.3f;
    float _duration = 0.8f;
    engine::Ref<PlayerGiftSkin> _playerGift, _playerGiftQuestion;
    int _maxAnimations = 1;
    engine::Ref<engine::Image> _giftPicture, _giftQuestionPicture;
    engine::Color _questionColor{0.12f, 0.05f, 0.2f, 1};
    std::vector<engine::Ref<engine::Entity>> _hideWhileOffered;

    engine::RoutineHandle _fillRoutine;
    float _lastValueGift = 0;
    float _giftProgress = 0;
    std::optional<StoreGiftItem> _skin;
};

// Takes the gift: after a rewarded advert "gift_box" (at once where none is needed) the skin is
// unlocked and worn, or the coins are paid when there is no skin.
class OpenGiftButton : public ButtonClickHandler {
public:
    // "_button", "_giftPanel", "_show", "_hide", "_durationAfterOpen", "_vibrationConfigGift",
    // "_girlAnimator", "_rewardedCoinsForButton", "_animatorGift"
    void Reflect(engine::Fields& f) override;

    engine::Event<> OpenAfterGift;

    void OpenGift();
    void ActionOpen();
    void SetRewardedCoins(int coins) { _rewardedCoinsForButton = coins; }
    void SetAnimatorGift(engine::Animator* animator);
    bool Taken() const { return _taken; }

protected:
    void ClickHandler() override { OpenGift(); }
    void OnEnable() override { _taken = false; }

private:
    engine::Routine AfterOpen();

    engine::Ref<GiftPanelController> _giftPanel;
    std::vector<engine::Ref<engine::Entity>> _show, _hide;
    float _durationAfterOpen = 0.8f;
    std::shared_ptr<const VibrationConfig> _vibrationConfigGift;
    engine::Ref<engine::Animator> _girlAnimator;
    int _rewardedCoinsForButton = 0;
    engine::Ref<engine::Animator> _animatorGift;
    bool _taken = false;
};

// The box of the gift bar: its animation's "OpenSkin" event reveals the skin won.
class GiftBox : public engine::Component {
public:
    void OpenSkin();
};

// Refuses the gift: the skin is offered again only when no other is left; the next level loads.
class GiftWinRefuseButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_giftPanel"

protected:
    void ClickHandler() override;

private:
    engine::Ref<GiftPanelController> _giftPanel;
    bool _refused = false;
};

}  // namespace game
