#pragma once
// The prize screen of the prize levels: three suitcases appear one after another; the first opens
// for free, each further one after a rewarded advert. Two hold coins (or, once the meta-game is
// open, possibly the diamond prize); the third holds the best reward: the first locked store skin,
// or the diamond prize when there is none. The best reward is never won by the first two picks: a
// pick that would open it is swapped with another closed suitcase, which opens instead.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/ui/sprite.h"
#include "game/economy/store_gifts.h"
#include "game/ui/buttons.h"

namespace engine {
class Animator;
class Image;
class Template;
class Text;
}  // namespace engine

namespace game {

class ScreenPrizeManager;
class SuitcaseRewardedButton;
class VibrationConfig;

class BasePrizeItem : public engine::Component {
public:
    static constexpr const char* STATE_SECOND = "Play";

    // "_animatorMain", "_animatorRoot", "_rootObject", "_suitcaseRewarded", "_firstStateButton",
    // "_buttonPostOpen", "_isBestReward", "_vibrationConfig"
    void Reflect(engine::Fields& f) override;

    virtual int VideoAdsCount() const { return 1; }
    virtual bool CanBeSell() const { return true; }
    virtual std::string Id() const = 0;
    virtual engine::SpritePtr Sprite() const = 0;
    virtual engine::SpritePtr LockedSprite() const { return Sprite(); }
    virtual int Price() const = 0;
    virtual bool IsLocked() const { return _locked; }
    virtual SuitcaseRewardedButton* ButtonRewarded() const { return _suitcaseRewarded.Get(); }
    virtual void SetButtonRewarded(SuitcaseRewardedButton* button);
    virtual int Cost() const = 0;
    virtual engine::Entity* ButtonPostOpen() const { return _buttonPostOpen.Get(); }
    virtual bool IsAvailable() const { return true; }
    virtual void Hide();
    virtual void Show();
    virtual void UnlockWitoutApplay() { Unlock(); }
    // Opens the suitcase and gives its prize.
    virtual void Unlock() = 0;
    // After any pick: the suitcases settle into their second look (once each).
    virtual void StateSecond();
    virtual void OnClick();
    bool IsBestReward() const { return _isBestReward; }

protected:
    // Root on, its appearing animation.
    void ShowRoot(const char* trigger);
    // Marks it opened and plays the opening.
    void Open();
    void Vibrate() const;

private:
    engine::Ref<engine::Animator> _animatorMain, _animatorRoot;
    engine::Ref<engine::Entity> _rootObject;
    engine::Ref<SuitcaseRewardedButton> _suitcaseRewarded;
    engine::Ref<engine::Entity> _firstStateButton, _buttonPostOpen;
    bool _isBestReward = false;
    std::shared_ptr<const VibrationConfig> _vibrationConfig;
    bool _isStateSecond = false;
    bool _locked = true;
};

// A number of coins rolled when it appears: a multiple of 10 in [min, max).
class PrizeItemCoins : public BasePrizeItem {
public:
    void Reflect(engine::Fields& f) override;  // base fields, "_rangeCoin", "_sprite", "_text"
    std::string Id() const override { return "Coin"; }
    engine::SpritePtr Sprite() const override { return _sprite; }
    int Price() const override { return 100; }
    int Cost() const override { return _cost; }
    void Show() override;
    void Unlock() override;
    static int RollCoins(engine::Vec2 range);

private:
    engine::Vec2 _rangeCoin{150, 450};
    engine::SpritePtr _sprite;
    engine::Ref<engine::Text> _text;
    int _cost = 0;
};

// The diamond prize: its authored number, paid in coins (the game has no other currency).
class PrizeItemDiamonds : public BasePrizeItem {
public:
    void Reflect(engine::Fields& f) override;  // base fields, "_cost", "_sprite", "_text"
    std::string Id() const override { return "Diamond"; }
    engine::SpritePtr Sprite() const override { return _sprite; }
    int Price() const override { return 100; }
    int Cost() const override { return _cost; }
    void Show() override;
    void Unlock() override;

private:
    int _cost = 500;
    engine::SpritePtr _sprite;
    engine::Ref<engine::Text> _text;
};

// A store skin: opening it unlocks the skin and puts it on.
class PrizeItemSkin : public BasePrizeItem {
public:
    void Reflect(engine::Fields& f) override;  // base fields, "_storeItemId", "_preview"
    std::string Id() const override { return _storeItemId; }
    engine::SpritePtr Sprite() const override;
    int Price() const override;
    int Cost() const override { return Price(); }
    void Show() override;
    void Unlock() override;
    void UnlockWitoutApplay() override;

protected:
    void Awake() override;

private:
    std::string _storeItemId;
    engine::Ref<engine::Image> _preview;
    std::optional<StoreGiftItem> _item;
};

// The suitcase's open control: the first pick is free, later ones need a rewarded advert.
class SuitcaseRewardedButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "suitcaseItem", "_checker"

    engine::Event<BasePrizeItem&> OnClicked;

    void OnClick();
    void SetActiveState();    // closed: the control shown, the checker hidden
    void SetDeactiveState();  // opened: the checker shown, the control hidden
    // The suitcase picture's "back" copy behind it (the opened look).
    void DoPotOutImageToInto();
    // Its prize: the one set, else the suitcase it sits in.
    BasePrizeItem* Item() const;
    int IterationOpen() const { return iterationOpen; }

protected:
    void ClickHandler() override { OnClick(); }

private:
    void Open();
    engine::Routine PutImageBack();

    engine::Ref<BasePrizeItem> suitcaseItem;
    engine::Ref<engine::Entity> _checker;
    int iterationOpen = 0;
};

class ScreenPrizeManager : public engine::Component {
public:
    static constexpr int COUNT_ITEMS = 3;
    static constexpr int SWAP_COST_LIMIT = 500;

    // "_chanceToOpenDiamond", "_itemDiamonds", "_itemCoins", "_itemSkins", "_bestAwardContent",
    // "_noThankYouButton", "_nextButton", "_content", "_delayShowChests",
    // "_delayNoThanks"
    void Reflect(engine::Fields& f) override;

    int IterationOpen() const { return _iteration; }
    bool HasSkin() const { return _hasSkin; }
    // The suitcases in the order they were made (not their places on screen).
    std::vector<BasePrizeItem*> ChestItems() const;
    void Close();
    void ChestClicked(BasePrizeItem& item);

    // Does a pick of `item` open it, or does it swap with another closed suitcase?
    static bool OpensItself(int iteration, int cost, bool isBestReward, bool hasSkin);
    // The best reward's store item: the first locked one that is not the gift skin, unless it is the
    // very first item of the catalogue.
    static std::optional<StoreGiftItem> BestReward(const std::vector<StoreGiftItem>& items, const std::string& giftSkinId,
                                                   const std::function<bool(const StoreGiftItem&)>& locked);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Generate();
    BasePrizeItem* Create(const std::shared_ptr<const engine::Template>& t);
    const std::shared_ptr<const engine::Template>* SkinTemplate(const std::string& id) const;
    void ShowBestPreview(const std::optional<StoreGiftItem>& best);
    engine::Routine ShowChests();
    engine::Routine ShowNoThanks();
    void SwitchNoThanksToNext();

    int _chanceToOpenDiamond = 50;
    std::vector<std::shared_ptr<const engine::Template>> _itemDiamonds, _itemCoins, _itemSkins;
    engine::Ref<engine::Image> _bestAwardContent;
    engine::Ref<engine::Entity> _noThankYouButton, _nextButton, _content;
    float _delayShowChests = 0.25f;
    float _delayNoThanks = 1.5f;
    int _iteration = 0;
    std::vector<engine::Ref<BasePrizeItem>> _chestItems;
    bool _hasSkin = false;
    engine::Subscriptions _chestListeners;
    engine::RoutineHandle _noThanks;
};

// The keys above the suitcases: one per suitcase, used up as they open (the first is free, the
// others need an advert each).
class PrizeKeys : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_keys", "_usedColor"

protected:
    void OnEnable() override;

private:
    void Show(int opened);
    std::vector<engine::Ref<engine::Image>> _keys;
    engine::Color _usedColor{1, 1, 1, 0.25f};
};

}  // namespace game
