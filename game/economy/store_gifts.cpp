#include "game/economy/store_gifts.h"

#include "engine/content/assets.h"
#include "engine/content/registry.h"
#include "engine/platform/preferences.h"
#include "game/player/player_settings.h"
#include "game/saves/saves.h"

namespace game {

ENGINE_REGISTER_RECORD(StoreGiftCatalogue);

void StoreGiftItem::Reflect(engine::Fields& f) {
    f("_id", _id)("_sprite", _sprite)("_lockedSprite", _lockedSprite)("_price", _price)("_isLocked", _isLocked)(
        "_canBeSell", _canBeSell)("_videoAdsCount", _videoAdsCount)("_giftSprites", _giftSprites)(
        "_playerConfig", _playerConfig);
}

engine::SpritePtr StoreGiftItem::GiftSprite() const {
    for (const auto& s : _giftSprites)
        if (s) return s;
    return _sprite;
}

void StoreGiftCatalogue::Reflect(engine::Fields& f) { f("_items", _items); }

namespace {
StoreGifts::Source& CurrentSource() {
    static StoreGifts::Source source;
    return source;
}
}  // namespace

void StoreGifts::SetSource(Source source) { CurrentSource() = std::move(source); }

std::vector<StoreGiftItem> StoreGifts::Items() {
    if (const Source& source = CurrentSource()) return source();
    auto catalogue = engine::Assets::Load<StoreGiftCatalogue>(CATALOGUE);
    return catalogue ? catalogue->_items : std::vector<StoreGiftItem>{};
}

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
