#pragma once
// What the rest of the game asks of the store without its screen: which skins are still locked, for
// sale or worn, and unlocking and selecting one (the gift, the prize screen, the fight's double).
//
//   StoreCatalog store = StoreCatalog::Game();
//   std::vector<StoreItemPtr> locked = store.LockedItems();       // the skins a gift can hand out
//   StoreCatalog::Unlock(*locked.front());                         // owned from now on, saved
//   StoreCatalog::Select(*locked.front());                         // worn: Saves.SelectedStoreItem
//   store.DressInSelectedSkin(doubleModel);                        // a figure in the worn skin
//
// Ownership is the persisted record of each item (Saves::StoreItem), made with the item's authored
// flags the first time it is read; the selection is Saves.SelectedStoreItem.
#include <memory>
#include <string_view>
#include <vector>

#include "game/store/store_item_settings.h"

namespace engine {
class Entity;
}

namespace game {

class StoreCatalog {
public:
    explicit StoreCatalog(std::shared_ptr<const StorePageSettings> settings) : _settings(std::move(settings)) {}
    // The game's catalogue (StorePageSettings::Path); empty, with one error line, when it cannot be loaded.
    static StoreCatalog Game();

    const std::shared_ptr<const StorePageSettings>& Settings() const { return _settings; }
    // Every item, page by page, in display order.
    std::vector<StoreItemPtr> Items() const;
    StoreItemPtr Find(std::string_view id) const;
    // The skin an item wears; null for an item that is not a skin.
    static std::shared_ptr<const PlayerConfig> ConfigOf(const IItemSettings& item);

    // The items whose persisted record says locked: the skins a gift or a prize can hand out.
    std::vector<StoreItemPtr> LockedItems() const;
    // The items for sale: sold for coins, still locked, not unlocked by videos.
    std::vector<StoreItemPtr> ForSaleItems() const;
    // Some item for sale, authored locked, costs no more than `balance`.
    bool CanBuyWith(int32_t balance) const;

    // The item worn now: the selected id, else (nothing or an unknown id selected) the item of skin 0.
    StoreItemPtr SelectedItem() const;
    // Dresses the figure under `model` (the entity or one below it) in the worn skin; false when
    // there is no figure or no skin to wear.
    bool DressInSelectedSkin(engine::Entity& model) const;

    static bool IsLocked(const IItemSettings& item);
    static bool IsForSale(const IItemSettings& item);
    // Owned from now on, without charging (gifts, prizes); on disk at once.
    static void Unlock(const IItemSettings& item);
    // Owned, and its price taken from the balance (the store's own unlocks); on disk at once.
    static void UnlockAndCharge(const IItemSettings& item);
    // Worn from now on (Saves.SelectedStoreItem); a locked item cannot be worn: false.
    static bool Select(const IItemSettings& item);

private:
    std::shared_ptr<const StorePageSettings> _settings;
};

}  // namespace game
