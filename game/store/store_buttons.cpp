/*
 * Controls of the store screen that turn clicks into unlocks, rewarded videos and coins. The buy
 * button asks the StoreController what the current page sells, runs a coroutine over the
 * affordable cells and unlocks one of them; the video buttons pass a reward callback to
 * ShowStoreVideo and do their work inside it. Ownership, watched counts and balance live in Saves,
 * and the buy button and the badge redraw when the balance there changes. Cells are held as Refs
 * across waits and callbacks, since the store may close meanwhile.
 */
#include "game/store/store_buttons.h"

#include <algorithm>
#include <utility>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/services/advertising.h"
#include "game/services/events_analytics.h"
#include "game/store/store_catalog.h"
#include "game/store/store_controller.h"
#include "game/store/store_events.h"
#include "game/store/store_item_component.h"
#include "game/ui/panel.h"
#include "game/ui/ui.h"

namespace game {

// OpenStoreItemButton is not registered: it is abstract, so no object of it can be made.
ENGINE_REGISTER_COMPONENT(CustomOpenStoreItemButton);
ENGINE_REGISTER_COMPONENT(VideoAdsComponentButton);
ENGINE_REGISTER_COMPONENT(WatchVideoForStarsButton);
ENGINE_REGISTER_COMPONENT(BadgeNotification);
ENGINE_REGISTER_COMPONENT(InitSelectItem);
ENGINE_REGISTER_COMPONENT(CloseStoreButton);

namespace {
// A rewarded video for the store: asked of the ad component itself (no placement, none of the
// facade's switches). Without an ad component the reward is granted at once, as every other
// rewarded control of the game does, so the store never offers a button that cannot pay.
void ShowStoreVideo(std::function<void()> reward) {
    // Raised before either branch. Without an ad component the reward runs inside this call, so
    // OnRewardedComplete can follow before the click handler has returned.
    StoreEvents::OnShowRewarded.Raise();
    if (Advertising* ads = Advertising::Instance()) ads->ShowRewardedVideo(std::move(reward), "");
    else reward();
}
}  // namespace

// --- OpenStoreItemButton ---

void OpenStoreItemButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_storeController", _storeController)("_textStars", _textStars)("_textOpen", _textOpen)("_starImage", _starImage)(
        "_firstPause", _firstPause)("_counter", _counter)("_decreasePauseStep", _decreasePauseStep)("_buttonFx", _buttonFx)(
        "_inactiveColor", _inactiveColor);
}

void OpenStoreItemButton::DisableButton() { GetEntity().SetActive(false); }

// --- CustomOpenStoreItemButton ---

void CustomOpenStoreItemButton::Reflect(engine::Fields& f) {
    OpenStoreItemButton::Reflect(f);
    f("_priceLabel", _priceLabel)("_openLabel", _openLabel)("_pageSavesId", _pageSavesId)(
        "_priceIncreasePerPurchase", _priceIncreasePerPurchase)("_vibrationConfig", _vibrationConfig)("minPrice", minPrice);
}

// The event reports only later changes, so the first state is drawn by hand.
void CustomOpenStoreItemButton::OnEnable() {
    Listen(Saves::SoftCurrency().OnChanged, &CustomOpenStoreItemButton::UpdateButton);
    UpdateInfo();
}

void CustomOpenStoreItemButton::OnDisable() {
    // The roulette stops with the button (its routine ends on disabling): nothing is unlocked.
    _roulette = {};
}

// Prices the button from the current page's items for sale. With none left the button hides its
// own object, and nothing in this class shows it again.
void CustomOpenStoreItemButton::UpdateInfo() {
    StoreController* store = _storeController.Get();
    const std::vector<StoreItemPtr> forSale = store ? store->GetCurrentPageLockedItems() : std::vector<StoreItemPtr>{};
    if (forSale.empty()) {
        DisableButton();
        return;
    }
    const auto cheapest = std::min_element(forSale.begin(), forSale.end(),
                                           [](const StoreItemPtr& a, const StoreItemPtr& b) { return a->Price() < b->Price(); });
    minPrice = (*cheapest)->Price();
    if (auto* label = _priceLabel.Get()) label->text = "<sprite name=\"coin\">" + std::to_string(minPrice);
    // An exact balance is enough: with items at 500 and 300 the label shows 300, and the button is
    // active at 300 coins and grey at 299.
    if (Saves::SoftCurrency().Value() >= minPrice) SetActiveButton();
    else SetInactiveButton();
}

void CustomOpenStoreItemButton::SetActiveButton() {
    if (engine::Button* button = GetButton()) button->interactable = true;
    for (engine::Text* text : {_priceLabel.Get(), _openLabel.Get()})
        if (text) text->color = {1, 1, 1, 1};
    if (auto* icon = _starImage.Get()) icon->color = {1, 1, 1, 1};
    if (auto* fx = _buttonFx.Get()) fx->SetActive(true);
}

void CustomOpenStoreItemButton::SetInactiveButton() {
    if (engine::Button* button = GetButton()) button->interactable = false;
    for (engine::Text* text : {_priceLabel.Get(), _openLabel.Get()})
        if (text) text->color = _inactiveColor;
    if (auto* icon = _starImage.Get()) icon->color = _inactiveColor;
    if (auto* fx = _buttonFx.Get()) fx->SetActive(false);
}

void CustomOpenStoreItemButton::OnClick() {
    StoreController* store = _storeController.Get();
    // A running roulette swallows further clicks, so one click cannot start a second unlock.
    if (!store || _roulette) return;
    const int32_t balance = Saves::SoftCurrency().Value();
    const std::vector<StoreItemPtr> forSale = store->GetCurrentPageLockedItems();
    std::vector<engine::Ref<IStoreItem>> candidates;
    for (IStoreItem* cell : store->StoreItems()) {
        const StoreItemPtr& item = cell->Settings();
        // A cell without an item is skipped before its price is read.
        if (!item || !cell->IsLocked() || item->VideoAdsCount() > 0 || item->Price() > balance) continue;
        // StoreItems covers the cells of all pages; matching ids with the page's list keeps the
        // roulette on the page she is looking at.
        if (std::any_of(forSale.begin(), forSale.end(), [&](const StoreItemPtr& s) { return s->Id() == item->Id(); }))
            candidates.emplace_back(cell);
    }
    if (candidates.empty()) return;
    _roulette = StartRoutine(Roulette(std::move(candidates)));
}

// Lights the candidates one after another in random order, then unlocks the cheapest. The order is
// only for show: the price decides, and the shuffle matters just between equal prices.
engine::Routine CustomOpenStoreItemButton::Roulette(std::vector<engine::Ref<IStoreItem>> candidates) {
    // The pauses shrink by a halving step: 0.5, 0.4, 0.35, 0.325 seconds and so on towards 0.3.
    float pause = 0.5f, step = 0.1f;
    std::vector<std::pair<std::uint64_t, engine::Ref<IStoreItem>>> keyed;
    for (auto& cell : candidates) keyed.emplace_back(engine::Random::Next(), cell);
    // Sorting by a random key per cell is the shuffle; cells with equal keys keep their page
    // order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    _lastRoulette.clear();
    engine::Ref<IStoreItem> winner;
    for (auto& [key, ref] : keyed) {
        IStoreItem* cell = ref.Get();
        // A cell may be destroyed during a wait. It is passed over without a pause.
        if (!cell) continue;
        // The strict comparison keeps the first of equal prices. Shown in the order C 200, A 300,
        // B 200, the winner is C and _lastRoulette ends up as C, A, B, C.
        if (!winner || cell->Settings()->Price() < winner->Settings()->Price()) winner = ref;
        _lastRoulette.push_back(cell->Settings()->Id());
        cell->HighLight(pause);
        co_await engine::WaitForSeconds{pause};
        pause -= step;
        step *= 0.5f;
    }
    if (!winner) {
        // Each way out empties the handle, or OnClick would go on refusing clicks.
        _roulette = {};
        co_return;
    }
    _lastRoulette.push_back(winner->Settings()->Id());
    winner->HighLight(pause);
    co_await engine::WaitForSeconds{pause};
    // The winner is looked up again after the last wait; if its cell is gone, nothing is unlocked.
    if (IStoreItem* cell = winner.Get()) {
        if (_vibrationConfig) _vibrationConfig->Vibrate();
        if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventChangeSkin();
        // StoreController::SelectItem turns locked cells away, so the unlock has to come before
        // the click.
        cell->Unlock();
        cell->OnClickedInvoke();
    }
    UpdateInfo();
    _roulette = {};
}

// --- VideoAdsComponentButton ---

void VideoAdsComponentButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_storeItemComponent", _storeItemComponent)("_videoCount", _videoCount);
}

// Reads the count from the saved record, not from a member, so it must run after the record is
// updated. Two videos watched of three shows "2/3".
void VideoAdsComponentButton::Refresh() {
    IStoreItem* cell = _storeItemComponent.Get();
    auto* text = _videoCount.Get();
    if (!cell || !cell->Settings() || !text) return;
    const IItemSettings& item = *cell->Settings();
    text->text = std::to_string(Saves::StoreItem(item).GetVideoCount()) + "/" + std::to_string(item.VideoAdsCount());
}

void VideoAdsComponentButton::OnClicked() {
    IStoreItem* cell = _storeItemComponent.Get();
    if (!cell || !cell->Settings()) return;
    // The video is credited to the item even if the store closed while it played.
    StoreItemPtr item = cell->Settings();
    // The callback may outlive this button, so it holds a Ref it can test, and the shared item
    // pointer keeps the settings alive.
    engine::Ref<VideoAdsComponentButton> self(this);
    ShowStoreVideo([self, item] {
        StoreItemPrefs record = Saves::StoreItem(*item);
        const int32_t watched = record.GetVideoCount() + 1;
        record.SetVideoCount(watched);
        // With three videos needed, the one that raises the count from 2 to 3 unlocks the item.
        const bool unlocks = watched >= item->VideoAdsCount();
        IStoreItem* cell = self ? self->_storeItemComponent.Get() : nullptr;
        // The cell is touched only if it still shows the item the video was started for; otherwise
        // the catalogue does the unlock from the item alone.
        if (cell && cell->Settings() == item) {
            self->Refresh();
            if (unlocks) {
                record.SetIsLocked(false);
                cell->Unlock();
            }
        } else if (unlocks) {
            StoreCatalog::UnlockAndCharge(*item);
        }
        engine::Preferences::Instance().Save();  // the watched count is progress too
        StoreEvents::OnRewardedComplete.Raise();
    });
}

// --- WatchVideoForStarsButton ---

void WatchVideoForStarsButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_softCurrencyAmount", _softCurrencyAmount)("_text", _text);
}

void WatchVideoForStarsButton::OnEnable() {
    if (auto* text = _text.Get()) text->text = "+" + std::to_string(_softCurrencyAmount);
}

void WatchVideoForStarsButton::OnClicked() {
    // Copied so that the callback needs nothing from the button, which may be gone when the video
    // ends.
    const int amount = _softCurrencyAmount;
    ShowStoreVideo([amount] {
        Saves::SoftCurrency().Add(amount);
        StoreEvents::OnRewardedComplete.Raise();
    });
}

// --- BadgeNotification ---

void BadgeNotification::Reflect(engine::Fields& f) { f("_badge", _badge)("_storePageSettings", _storePageSettings); }

void BadgeNotification::OnEnable() {
    if (auto* badge = _badge.Get()) badge->SetActive(false);
    Listen(Saves::SoftCurrency().OnChanged, &BadgeNotification::Evaluate);
    Evaluate(Saves::SoftCurrency().Value());
}

void BadgeNotification::Evaluate(int32_t balance) {
    // Without page settings the catalogue is empty and CanBuyWith is false, so the badge stays
    // hidden.
    if (auto* badge = _badge.Get()) badge->SetActive(StoreCatalog(_storePageSettings).CanBuyWith(balance));
}

// --- InitSelectItem ---

void InitSelectItem::Reflect(engine::Fields& f) { f("_storeitem", _storeitem); }

void InitSelectItem::OnEnable() {
    // An unassigned reference falls back to the cell on the same entity.
    if (!_storeitem) _storeitem = GetEntity().GetComponent<IStoreItem>();
    if (_storeitem) StartRoutine(WaitForItem());
}

// StoreController instantiates a cell before giving it its item, so Settings can still be null
// here. The routine checks once per frame and gives up if the cell disappears.
engine::Routine InitSelectItem::WaitForItem() {
    while (_storeitem && !_storeitem->Settings()) co_await engine::EndOfFrame{};
    if (IStoreItem* cell = _storeitem.Get(); cell && cell->IsSelected()) cell->Select();
}

// --- CloseStoreButton ---

void CloseStoreButton::Reflect(engine::Fields& f) {
    ButtonClickHandler::Reflect(f);
    f("_store", _store);
}

void CloseStoreButton::OnClick() {
    engine::Entity* store = _store.Get();
    if (!store) return;
    // Hiding a panel of the stack behind the switcher's back would leave no screen shown.
    UI* ui = UI::Instance();
    auto* panel = store->GetComponent<Panel>();
    // Only the panel on screen goes through Back; a store that is no panel, or not the current
    // one, is just deactivated.
    if (ui && panel && ui->CurrentPanelId() == panel->Id()) {
        ui->Back();
        return;
    }
    store->SetActive(false);
}

// Removes the store's entity for good, whereas OnClick leaves it to be shown again.
void CloseStoreButton::Destroy() {
    if (engine::Entity* store = _store.Get()) engine::Destroy(store);
}

}  // namespace game
