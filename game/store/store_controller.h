#pragma once
// The store screen: builds a page per catalogue page and a cell per item each time the screen is
// shown (so every opening shows the persisted state), selects the skin a cell click names, shows
// the objects that belong to the current page's kind, and answers which items are still for sale.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/store/store_item_component.h"
#include "game/store/store_item_settings.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class StoreScrollSnap;

class StoreController : public engine::Component {
public:
    // "_storePageSettings", "_storeItemComponent", "_content", "_storeScrollSnap", "_storePageViewElements",
    // "_balanceText" (the coin balance shown on the screen, optional)
    void Reflect(engine::Fields& f) override;

    void Initialize();
    void Close();
    void SelectItem(const std::string& id);
    void UpdatePageIndex(int index);
    std::vector<StoreItemPtr> GetLockedStoreItems() const;
    std::vector<IStoreItem*> GetCurrentPageItems() const;
    std::vector<StoreItemPtr> GetCurrentPageLockedItems() const;
    bool IsStoreObjectCanBuy() const;
    void DisableAllViewObjects();
    void StartDrag() { DisableAllViewObjects(); }

    // Every cell of every page, in catalogue order.
    std::vector<IStoreItem*> StoreItems() const;
    const std::shared_ptr<const StorePageSettings>& GetStorePageSettings() const { return _storePageSettings; }
    // The catalogue shown from the next opening on.
    void SetStorePageSettings(std::shared_ptr<const StorePageSettings> settings) { _storePageSettings = std::move(settings); }
    StoreScrollSnap* ScrollSnap() const { return _storeScrollSnap.Get(); }
    // The current page, within the catalogue.
    int CurrentPage() const;

protected:
    void OnEnable() override;
    void OnDisable() override { Close(); }

private:
    void ShowBalance(int32_t balance);

    std::shared_ptr<const StorePageSettings> _storePageSettings;
    std::shared_ptr<const engine::Template> _storeItemComponent;
    engine::Ref<engine::RectTransform> _content;
    engine::Ref<StoreScrollSnap> _storeScrollSnap;
    std::vector<StorePageViewElements> _storePageViewElements;
    engine::Ref<engine::Text> _balanceText;
    std::vector<engine::Ref<IStoreItem>> _storeItems;
    std::vector<engine::Ref<engine::RectTransform>> _pages;
    engine::Subscriptions _subscriptions;  // the cells' clicks and the scroller's page changes
};

}  // namespace game
