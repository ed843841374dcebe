#pragma once
// The store screen's controls: the buy button with its roulette over the page's affordable skins,
// the video button of a video skin's cell, the coins-for-a-video button, the badge on the store's
// entry button, the close button and the selection frame's restore on a cell.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/core/vibration_config.h"
#include "game/store/store_item_settings.h"
#include "game/ui/buttons.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class IStoreItem;
class StoreController;

// What every open button of the store has: its controller, price and label texts, coin icon, effect
// and the colour it takes while it cannot be used. A click runs the derived button's roulette.
class OpenStoreItemButton : public ButtonClickHandler {
public:
    // "_button", "_storeController", "_textStars", "_textOpen", "_starImage", "_firstPause", "_counter",
    // "_decreasePauseStep", "_buttonFx", "_inactiveColor"
    void Reflect(engine::Fields& f) override;

    virtual void OnClick() = 0;
    virtual void UpdateInfo() = 0;
    // Hides the button's own object.
    void DisableButton();
    void UpdateButton(int32_t balance) { (void)balance, UpdateInfo(); }

protected:
    void ClickHandler() override { OnClick(); }

    engine::Ref<StoreController> _storeController;
    engine::Ref<engine::Text> _textStars, _textOpen;
    engine::Ref<engine::Image> _starImage;
    float _firstPause = 0.5f;
    int _counter = 15;
    float _decreasePauseStep = 0.1f;
    engine::Ref<engine::Entity> _buttonFx;
    engine::Color _inactiveColor{0.6f, 0.6f, 0.65f, 1};
};

// The buy button of coin pages: shows the cheapest price among the page's skins for sale, greyed
// while the balance is short of it, and on a click lights the affordable ones up in a slowing
// roulette and unlocks the cheapest of them (the first shown among equal prices), which she then wears.
class CustomOpenStoreItemButton : public OpenStoreItemButton {
public:
    // the base's fields and "_priceLabel", "_openLabel", "_pageSavesId", "_priceIncreasePerPurchase",
    // "_vibrationConfig", "minPrice"
    void Reflect(engine::Fields& f) override;

    void OnClick() override;
    void UpdateInfo() override;
    void SetActiveButton();
    void SetInactiveButton();

    int MinPrice() const { return minPrice; }
    bool IsRouletteRunning() const { return static_cast<bool>(_roulette); }
    // The ids of the skins the last roulette lit up, in order (the winner last, a second time).
    const std::vector<std::string>& LastRoulette() const { return _lastRoulette; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Roulette(std::vector<engine::Ref<IStoreItem>> candidates);

    engine::Ref<engine::Text> _priceLabel, _openLabel;
    std::string _pageSavesId;
    int _priceIncreasePerPurchase = 0;
    std::shared_ptr<const VibrationConfig> _vibrationConfig;
    int minPrice = 0;
    engine::RoutineHandle _roulette;
    std::vector<std::string> _lastRoulette;
};

// On a video skin's cell: "watched/needed", and a rewarded video per click; the last one unlocks it.
class VideoAdsComponentButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_storeItemComponent", "_videoCount"
    void OnClicked();
    void Refresh();

protected:
    void OnEnable() override { Refresh(); }
    void ClickHandler() override { OnClicked(); }

private:
    engine::Ref<IStoreItem> _storeItemComponent;
    engine::Ref<engine::Text> _videoCount;
};

// Coins for a rewarded video.
class WatchVideoForStarsButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_softCurrencyAmount", "_text"
    void OnClicked();

protected:
    void OnEnable() override;
    void ClickHandler() override { OnClicked(); }

private:
    int _softCurrencyAmount = 100;
    engine::Ref<engine::Text> _text;
};

// On the store's entry button: the badge lights up while some skin for sale is affordable.
class BadgeNotification : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_badge", "_storePageSettings"

protected:
    void OnEnable() override;

private:
    void Evaluate(int32_t balance);
    engine::Ref<engine::Entity> _badge;
    std::shared_ptr<const StorePageSettings> _storePageSettings;
};

// On a cell: once the cell knows its item, shows its frame when it is the worn skin.
class InitSelectItem : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_storeitem"

protected:
    void OnEnable() override;

private:
    engine::Routine WaitForItem();
    engine::Ref<IStoreItem> _storeitem;
};

// Leaves the store: back to the screen below it when the store is a panel of the stack, else hides it.
class CloseStoreButton : public ButtonClickHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_button", "_store"
    void OnClick();
    void Destroy();

protected:
    void ClickHandler() override { OnClick(); }

private:
    engine::Ref<engine::Entity> _store;
};

}  // namespace game
