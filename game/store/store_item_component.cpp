/*
 * Fills one store cell from its item settings and the saved records, and turns a press into an
 * event carrying the item's id. Settings must be set before Init, which puts every overlay except
 * the unlock effect into its starting state. The portrait comes later, from a routine that Init or
 * OnEnable starts. Select and Deselect touch only this cell, so whoever owns the cells must
 * deselect the others.
 */
#include "game/store/store_item_component.h"

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/player/player_skin.h"
#include "game/store/store_catalog.h"
#include "game/store/store_events.h"
#include "game/store/store_portrait.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StoreItemComponent);
ENGINE_REGISTER_HANDLERS(StoreItemComponent, {"OnClickedInvoke", &StoreItemComponent::OnClickedInvoke});

void StoreItemComponent::Reflect(engine::Fields& f) {
    f("_itemImage", _itemImage)("_itemSelect", _itemSelect)("_itemLocked", _itemLocked)("_itemLockedVideo", _itemLockedVideo)(
        "_highLighted", _highLighted)("_unlockEffect", _unlockEffect)("_priceText", _priceText);
}

// Parts left unset are ignored, and a part already in the wanted state is not switched again.
void StoreItemComponent::Show(const engine::Ref<engine::Entity>& e, bool shown) {
    if (e && e->ActiveSelf() != shown) e->SetActive(shown);
}

void StoreItemComponent::Init() {
    if (!_settings) return;
    if (auto* image = _itemImage.Get()) {
        image->sprite = _settings->Sprite();
        // Drops the picture of an earlier Init, so a cell given another item does not keep the old
        // one while its new portrait is pending.
        image->texture = nullptr;
        // A skin shows her in it, as soon as the portrait is drawn.
        _portrait = StoreCatalog::ConfigOf(*_settings);
        if (_portrait && IsActiveAndEnabled()) StartRoutine(ShowPortrait());
    }
    Show(_itemLocked, false);
    Show(_itemLockedVideo, false);
    Show(_highLighted, false);
    Show(_itemSelect, IsSelected());
    if (auto* price = _priceText.Get()) price->text = "<sprite name=\"coin\">" + std::to_string(_settings->Price());
    // Both locks were hidden above, so at most one shows: a _videoAdsCount of 2 picks the video
    // lock, 0 the coin lock.
    if (IsLocked()) Show(_settings->VideoAdsCount() > 0 ? _itemLockedVideo : _itemLocked, true);
}

bool StoreItemComponent::IsLocked() const { return _settings && StoreCatalog::IsLocked(*_settings); }

bool StoreItemComponent::IsSelected() const {
    if (!_settings) return false;
    const std::string& selected = Saves::SelectedStoreItem().Value();
    if (_settings->Id() == selected) return true;
    // Before anything is chosen she wears skin 0, so its cell shows the frame.
    return (selected.empty() || selected == "Default") && SkinIndexFor(_settings->Id()) == 0;
}

void StoreItemComponent::Select() {
    if (!_settings) return;
    Saves::SelectedStoreItem().SetValue(_settings->Id());
    Show(_itemSelect, true);
}

void StoreItemComponent::Deselect() { Show(_itemSelect, false); }

void StoreItemComponent::Unlock() {
    if (!_settings) return;
    StoreCatalog::UnlockAndCharge(*_settings);
    Show(_highLighted, false);
    Show(_itemLocked, false);
    Show(_itemLockedVideo, false);
    Show(_unlockEffect, true);
    // Raised last, so listeners find the cell already in its unlocked look.
    StoreEvents::OnItemUnlocked.Raise();
}

void StoreItemComponent::OnEnable() {
    // A cell made while its page was still being switched on gets its portrait from here.
    if (_portrait) StartRoutine(ShowPortrait());
}

engine::Routine StoreItemComponent::ShowPortrait() {
    // OfThisFrame gives null when another portrait was drawn in this frame, so each waiting cell
    // asks again on the next one and a full page fills in over several frames.
    std::shared_ptr<const engine::OverlayTexture> picture;
    while (_portrait && !(picture = StorePortraits::OfThisFrame(_portrait))) co_await engine::NextFrame{};
    if (auto* image = _itemImage.Get()) image->texture = std::move(picture);
    // Marks the portrait as delivered: a later OnEnable then starts no new routine.
    _portrait = nullptr;
}

void StoreItemComponent::HighLight(float seconds) { StartRoutine(HighLightRoutine(seconds)); }

engine::Routine StoreItemComponent::HighLightRoutine(float seconds) {
    Show(_highLighted, true);
    co_await engine::WaitForSeconds{seconds};
    Show(_highLighted, false);
}

void StoreItemComponent::OnClickedInvoke() {
    if (_settings) _onItemClicked.Raise(_settings->Id());
}

}  // namespace game
