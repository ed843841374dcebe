/*
 * Answers questions about the store's items by walking the page settings and checking each item
 * against its record in Saves. The catalogue holds nothing but the shared settings, so a fresh
 * instance sees the same ownership and selection as an older one. Null settings act as an empty
 * store: lists come back empty and lookups null.
 */
#include "game/store/store_catalog.h"

#include "engine/content/assets.h"
#include "engine/core/entity.h"
#include "engine/platform/preferences.h"
#include "engine/render/body_mesh.h"
#include "game/core/saves/saves.h"
#include "game/player/player_skin.h"

namespace game {

StoreCatalog StoreCatalog::Game() { return StoreCatalog(engine::Assets::Load<StorePageSettings>(StorePageSettings::Path)); }

std::vector<StoreItemPtr> StoreCatalog::Items() const {
    std::vector<StoreItemPtr> all;
    if (!_settings) return all;
    for (const StorePage& page : _settings->StorePages())
        for (const StoreItemPtr& item : page.Items())
            if (item) all.push_back(item);
    return all;
}

// Returns the first match in page order, so with a duplicate id the later item cannot be reached.
StoreItemPtr StoreCatalog::Find(std::string_view id) const {
    if (!_settings) return nullptr;
    for (const StorePage& page : _settings->StorePages())
        for (const StoreItemPtr& item : page.Items())
            if (item && item->Id() == id) return item;
    return nullptr;
}

std::shared_ptr<const PlayerConfig> StoreCatalog::ConfigOf(const IItemSettings& item) {
    auto* skin = dynamic_cast<const StoreItemSettingsExtended*>(&item);
    return skin ? skin->GetPlayerConfig() : nullptr;
}

// Wider than ForSaleItems: it keeps video items and those that are not sold.
std::vector<StoreItemPtr> StoreCatalog::LockedItems() const {
    std::vector<StoreItemPtr> locked;
    for (const StoreItemPtr& item : Items())
        if (IsLocked(*item)) locked.push_back(item);
    return locked;
}

std::vector<StoreItemPtr> StoreCatalog::ForSaleItems() const {
    std::vector<StoreItemPtr> forSale;
    for (const StoreItemPtr& item : Items())
        if (IsForSale(*item)) forSale.push_back(item);
    return forSale;
}

bool StoreCatalog::CanBuyWith(int32_t balance) const {
    // Two lock flags count here: ForSaleItems checks the saved record, item->IsLocked() the item's
    // own setting. A price equal to the balance is affordable.
    for (const StoreItemPtr& item : ForSaleItems())
        if (item->IsLocked() && item->Price() <= balance) return true;
    return false;
}

StoreItemPtr StoreCatalog::SelectedItem() const {
    if (StoreItemPtr selected = Find(Saves::SelectedStoreItem().Value())) return selected;
    // Reached when the saved id matches no item; the result is null if there is no skin 0 either.
    for (const StoreItemPtr& item : Items())
        if (auto* skin = dynamic_cast<const StoreItemSettingsExtended*>(item.get()); skin && skin->IdInt() == 0)
            return item;
    return nullptr;
}

bool StoreCatalog::DressInSelectedSkin(engine::Entity& model) const {
    auto* figure = model.GetComponentInChildren<engine::BodyFigure>(true);
    StoreItemPtr item = SelectedItem();
    std::shared_ptr<const PlayerConfig> config = item ? ConfigOf(*item) : nullptr;
    // Both parts are checked before anything is worn, so on false the figure is unchanged.
    if (!figure || !config) return false;
    WearSkin(*figure, *config);
    return true;
}

bool StoreCatalog::IsLocked(const IItemSettings& item) { return Saves::StoreItem(item).IsLocked(); }

// An item that needs videos is not for sale even if it has a price.
bool StoreCatalog::IsForSale(const IItemSettings& item) {
    return item.CanBeSell() && IsLocked(item) && item.VideoAdsCount() <= 0;
}

void StoreCatalog::Unlock(const IItemSettings& item) {
    Saves::StoreItem(item).SetIsLocked(false);
    engine::Preferences::Instance().Save();
}

void StoreCatalog::UnlockAndCharge(const IItemSettings& item) {
    // The unlock is written first, so the save of the new balance carries both: a purchase is never
    // on disk as paid but not owned.
    Saves::StoreItem(item).SetIsLocked(false);
    // A balance of 500 and a price of 300 leave 200.
    const int32_t balance = Saves::SoftCurrency().Value();
    Saves::SoftCurrency().SetValue(balance - item.Price());
    // A price of 0 leaves the balance as it was, so the save is requested directly instead of
    // relying on a balance change.
    if (item.Price() == 0) engine::Preferences::Instance().Save();
}

bool StoreCatalog::Select(const IItemSettings& item) {
    // A refusal leaves the earlier selection in place.
    if (IsLocked(item)) return false;
    Saves::SelectedStoreItem().SetValue(item.Id());
    return true;
}

}  // namespace game
