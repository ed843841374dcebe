/*
 * Binds the catalogue's records to their named fields and checks them as they are read. An item
 * checks its own fields, a skin adds the match between its two ids, and the catalogue checks what
 * no single item can see, that ids are unique across pages.
 */
#include "game/store/store_item_settings.h"

#include <set>

#include "engine/content/registry.h"

namespace game {

ENGINE_REGISTER_RECORD(StoreItemSettings);
ENGINE_REGISTER_RECORD(StoreItemSettingsExtended);
ENGINE_REGISTER_RECORD(StorePageSettings);

void StoreItemSettings::Reflect(engine::Fields& f) {
    f("_id", _id)("_sprite", _sprite)("_lockedSprite", _lockedSprite)("_price", _price)("_isLocked", _isLocked)(
        "_canBeSell", _canBeSell)("_videoAdsCount", _videoAdsCount);
    // The checks need a read in progress and a context to report to; in any other case only the
    // fields are bound.
    if (!f.Reading() || !f.Context()) return;
    if (_id.empty()) f.Context()->Error("\"_id\" is missing: the item's id keys its persisted record");
    if (_price < 0) {
        // Lives to the end of the block, so the error is reported at the field and not at the
        // whole record.
        engine::PathScope at(*f.Context(), "_price");
        f.Context()->Error("a price cannot be negative");
    }
}

void StoreItemSettingsExtended::Reflect(engine::Fields& f) {
    // The base goes first because the check below compares the _id it reads with _idInt.
    StoreItemSettings::Reflect(f);
    f("_idInt", _idInt)("_giftSprites", _giftSprites)("_playerConfig", _playerConfig);
    if (!f.Reading() || !f.Context()) return;
    // The heroine reads the selected id as her skin number, so both must name the same skin.
    if (!Id().empty() && Id() != std::to_string(_idInt)) {
        // The comparison is on text, so "03" with _idInt 3 fails, as to_string gives "3". An empty
        // id is left to the base's own error.
        engine::PathScope at(*f.Context(), "_idInt");
        f.Context()->Error("the id \"" + Id() + "\" must be the skin number " + std::to_string(_idInt) +
                           " in decimal (the heroine wears skin number _id)");
    }
    if (!_playerConfig) f.Context()->Error("\"_playerConfig\" is missing: a skin must say what she wears");
}

void StorePage::Reflect(engine::Fields& f) { f("_pageType", _pageType)("_items", _items)("_storePage", _storePage); }

void StorePageSettings::Reflect(engine::Fields& f) {
    f("_storePages", _storePages);
    if (!f.Reading() || !f.Context()) return;
    // One set for all pages, so an id used on two pages is reported at its second place.
    std::set<std::string> seen;
    for (std::size_t p = 0; p < _storePages.size(); ++p)
        for (std::size_t i = 0; i < _storePages[p]._items.size(); ++i) {
            const StoreItemPtr& item = _storePages[p]._items[i];
            const std::string at = f.Context()->JsonPath() + "/_storePages/" + std::to_string(p) + "/_items/" + std::to_string(i);
            if (!item) {
                f.Context()->ErrorAt(at, "an empty item");
                // The entry has no id to compare, and going on would dereference null.
                continue;
            }
            if (!seen.insert(item->Id()).second)
                f.Context()->ErrorAt(at, "the id \"" + item->Id() + "\" is already in the catalogue");
        }
}

void StorePageViewElements::Reflect(engine::Fields& f) { f("_pageType", _pageType)("_gameObjects", _gameObjects); }

}  // namespace game
