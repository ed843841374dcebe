/*
 * Turns the store's catalogue into plain value copies for gift and prize code, and passes unlocks
 * and the selection on to the saves. Items() asks the installed source if there is one, else
 * copies each catalogue entry through StoreGiftItem::Of. The copied lock flag does not follow
 * later changes: IsLocked() reads the saved record and Unlock() writes it, so ask IsLocked()
 * rather than the item when the current state matters.
 */
#include "game/economy/store_gifts.h"

#include "engine/platform/preferences.h"
#include "game/core/saves/saves.h"
#include "game/player/player_settings.h"
#include "game/store/store_catalog.h"
#include "game/store/store_portrait.h"

namespace game {

engine::SpritePtr StoreGiftItem::GiftSprite() const {
    for (const auto& s : _giftSprites)
        if (s) return s;
    return _sprite;
}

std::shared_ptr<const engine::OverlayTexture> StoreGiftItem::Portrait(bool asGift) const {
    return StorePortraits::Of(_playerConfig, asGift);
}

StoreGiftItem StoreGiftItem::Of(const IItemSettings& item) {
    StoreGiftItem gift;
    gift._id = item.Id();
    gift._sprite = item.Sprite();
    gift._lockedSprite = item.LockedSprite();
    gift._price = item.Price();
    gift._isLocked = item.IsLocked();
    gift._canBeSell = item.CanBeSell();
    gift._videoAdsCount = item.VideoAdsCount();
    // Only extended settings carry gift pictures; for other items the cast gives null, the list
    // stays empty and GiftSprite() falls back to _sprite.
    if (auto* skin = dynamic_cast<const StoreItemSettingsExtended*>(&item)) gift._giftSprites = skin->GiftSprites();
    gift._playerConfig = StoreCatalog::ConfigOf(item);
    return gift;
}

namespace {
StoreGifts::Source& CurrentSource() {
    static StoreGifts::Source source;
    return source;
}
}  // namespace

void StoreGifts::SetSource(Source source) { CurrentSource() = std::move(source); }

std::vector<StoreGiftItem> StoreGifts::Items() {
    if (const Source& source = CurrentSource()) return source();
    std::vector<StoreGiftItem> items;
    for (const StoreItemPtr& item : StoreCatalog::Game().Items())
        if (item) items.push_back(StoreGiftItem::Of(*item));
    return items;
}

// The result points into the caller's vector, so it holds only while that vector lives unchanged;
// keep Items() in a variable instead of passing the temporary.
const StoreGiftItem* StoreGifts::Find(const std::vector<StoreGiftItem>& items, const std::string& id) {
    for (const StoreGiftItem& item : items)
        if (item.Id() == id) return &item;
    return nullptr;
}

bool StoreGifts::IsLocked(const StoreGiftItem& item) { return Saves::StoreItem(item).IsLocked(); }

void StoreGifts::Unlock(const StoreGiftItem& item) {
    Saves::StoreItem(item).SetIsLocked(false);
    // The record's accessors leave saving to the next persisted write; a gift must not be lost to
    // a crash before it.
    engine::Preferences::Instance().Save();
}

void StoreGifts::UnlockAndSelect(const StoreGiftItem& item) {
    Unlock(item);
    Saves::SelectedStoreItem().SetValue(item.Id());
}

engine::Event<>& StoreGifts::OnShowRewarded() {
    static engine::Event<> e;
    return e;
}

engine::Event<>& StoreGifts::OnRewardedComplete() {
    static engine::Event<> e;
    return e;
}

}  // namespace game
