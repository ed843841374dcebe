#pragma once
// What the gift bar, the prize screen and the store's coin button need from the store: its items
// in catalogue order (page by page) with their persisted lock, unlocking one (also selecting it)
// without taking coins, pictures of a skin, and the store's two reward events. The items are the
// store's catalogue (StoreCatalog); a test may install its own source.
//
//   for (const StoreGiftItem& item : StoreGifts::Items())
//       if (StoreGifts::IsLocked(item)) { StoreGifts::UnlockAndSelect(item); break; }
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/render/overlay.h"
#include "engine/ui/sprite.h"

namespace game {

class PlayerConfig;
class IItemSettings;

// One item of the store's catalogue, as the gifts see it.
struct StoreGiftItem {
    std::string _id;
    engine::SpritePtr _sprite, _lockedSprite;
    int _price = 0;
    bool _isLocked = true;
    bool _canBeSell = true;
    int _videoAdsCount = 0;
    std::vector<engine::SpritePtr> _giftSprites;   // shown when it is a gift or a prize
    std::shared_ptr<const PlayerConfig> _playerConfig;  // what the heroine wears with it

    const std::string& Id() const { return _id; }
    bool IsLocked() const { return _isLocked; }
    int VideoAdsCount() const { return _videoAdsCount; }
    // The first gift picture, else the item's own.
    engine::SpritePtr GiftSprite() const;
    // Her figure in this skin, the picture the store's cell shows (as a gift: all in the gift
    // materials); null for an item without a skin.
    std::shared_ptr<const engine::OverlayTexture> Portrait(bool asGift = false) const;

    static StoreGiftItem Of(const IItemSettings& item);
};

class StoreGifts {
public:
    using Source = std::function<std::vector<StoreGiftItem>()>;

    // Replaces the store's catalogue as the source of the items; null returns to it.
    static void SetSource(Source source);
    // Every item in catalogue order (the first is the first item of the first page).
    static std::vector<StoreGiftItem> Items();
    static const StoreGiftItem* Find(const std::vector<StoreGiftItem>& items, const std::string& id);

    // The persisted lock (the record is made with the authored flags on first use).
    static bool IsLocked(const StoreGiftItem& item);
    // Owned from now on, no coins taken; saved at once.
    static void Unlock(const StoreGiftItem& item);
    // Owned and worn (Saves.SelectedStoreItem).
    static void UnlockAndSelect(const StoreGiftItem& item);

    // A store control is about to ask for a rewarded video; a store video reward was granted.
    static engine::Event<>& OnShowRewarded();
    static engine::Event<>& OnRewardedComplete();
};

}  // namespace game
