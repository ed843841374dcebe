/*
 * Builds the store's pages and cells from the page settings each time the component is enabled,
 * and keeps the frame on one selected cell. Cell clicks arrive at SelectItem by item id, and page
 * changes from the scroll snap arrive at UpdatePageIndex, which swaps the objects that belong to
 * the page type. The queries for the buttons work out the current page from the snap on each call,
 * so there is no stored index to keep in step. Close undoes Initialize.
 */
#include "game/store/store_controller.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/store/store_catalog.h"
#include "game/store/store_scroll_snap.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StoreController);

void StoreController::Reflect(engine::Fields& f) {
    f("_storePageSettings", _storePageSettings)("_storeItemComponent", _storeItemComponent)("_content", _content)(
        "_storeScrollSnap", _storeScrollSnap)("_storePageViewElements", _storePageViewElements)("_balanceText", _balanceText);
}

// The balance event reports only changes, so the current value is shown once by hand.
void StoreController::OnEnable() {
    Listen(Saves::SoftCurrency().OnChanged, &StoreController::ShowBalance);
    ShowBalance(Saves::SoftCurrency().Value());
    Initialize();
}

void StoreController::ShowBalance(int32_t balance) {
    if (auto* text = _balanceText.Get()) text->text = "<sprite name=\"coin\">" + std::to_string(balance);
}

void StoreController::Initialize() {
    // Dropped before anything is rebuilt; otherwise a second Initialize would subscribe
    // UpdatePageIndex to the same snap twice.
    _subscriptions.Clear();
    _pages.clear();
    _storeItems.clear();
    engine::RectTransform* content = _content.Get();
    if (!_storePageSettings || !content) return;
    const auto& pages = _storePageSettings->StorePages();
    const int count = static_cast<int>(pages.size());
    if (auto* grid = content->GetEntity().GetComponent<engine::GridLayoutGroup>()) {
        grid->constraint = engine::GridConstraint::FixedColumnCount;
        // One column per page puts the pages side by side. The minimum of 1 keeps the column count
        // valid for an empty store.
        grid->constraintCount = std::max(count, 1);
        // The content is as wide as its pages together: three pages with cells 1080 wide give
        // 3240.
        content->SetSizeDelta({grid->cellSize.x * static_cast<float>(count), 0});
    }
    for (const StorePage& page : pages) {
        if (!page.Page()) continue;
        engine::Entity* pageEntity = engine::Instantiate(*page.Page(), &content->GetEntity());
        if (!pageEntity) continue;
        for (const StoreItemPtr& item : page.Items()) {
            if (!_storeItemComponent || !item) continue;
            engine::Entity* cellEntity = engine::Instantiate(*_storeItemComponent, pageEntity);
            IStoreItem* cell = cellEntity ? cellEntity->GetComponent<IStoreItem>() : nullptr;
            if (!cell) continue;
            // The item is handed over before Init, so the cell already has its settings when it
            // initialises.
            cell->SetSettings(item);
            _subscriptions.Add(cell->OnItemClicked(), this, &StoreController::SelectItem);
            cell->Init();
            _storeItems.emplace_back(cell);
        }
        _pages.emplace_back(pageEntity->GetComponent<engine::RectTransform>());
    }
    if (StoreScrollSnap* snap = _storeScrollSnap.Get()) {
        // The snap is initialised once the pages exist. The subscription comes after that, so the
        // first page is shown by the explicit call below.
        snap->Init();
        _subscriptions.Add(snap->OnChangeIndex, this, &StoreController::UpdatePageIndex);
        UpdatePageIndex(snap->CurrentIndex());
    } else {
        UpdatePageIndex(0);
    }
}

// Destroying a page takes its cells with it, as they were instantiated under it, so the cell list
// only needs clearing.
void StoreController::Close() {
    _subscriptions.Clear();
    for (auto& page : _pages)
        if (page) engine::Destroy(&page->GetEntity());
    _pages.clear();
    _storeItems.clear();
    DisableAllViewObjects();
}

int StoreController::CurrentPage() const {
    const int count = _storePageSettings ? static_cast<int>(_storePageSettings->StorePages().size()) : 0;
    const int index = _storeScrollSnap ? _storeScrollSnap->CurrentIndex() : 0;
    // With three pages, index 5 becomes 2 and -1 becomes 0. An empty store also gives 0, so
    // callers must check for pages before indexing with it.
    return std::clamp(index, 0, std::max(count - 1, 0));
}

void StoreController::UpdatePageIndex(int index) {
    // Everything goes off first, so an object listed under several page types ends up on if any of
    // them matches. With no pages, all of them stay off.
    DisableAllViewObjects();
    if (!_storePageSettings || _storePageSettings->StorePages().empty()) return;
    const auto& pages = _storePageSettings->StorePages();
    index = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    const std::string& type = pages[static_cast<std::size_t>(index)].PageType();
    for (const StorePageViewElements& elements : _storePageViewElements)
        if (elements._pageType == type)
            for (const auto& object : elements._gameObjects)
                if (object) object->SetActive(true);
}

void StoreController::DisableAllViewObjects() {
    for (const StorePageViewElements& elements : _storePageViewElements)
        for (const auto& object : elements._gameObjects)
            if (object && object->ActiveSelf()) object->SetActive(false);
}

// Moves the selection to the cell with this id. An unknown id or a locked cell returns before any
// Deselect, so the previous selection stays.
void StoreController::SelectItem(const std::string& id) {
    IStoreItem* found = nullptr;
    for (const auto& cell : _storeItems)
        if (cell && cell->Settings() && cell->Settings()->Id() == id) {
            found = cell.Get();
            break;
        }
    if (!found) {
        engine::Log::Error("Selected hole is empty");
        return;
    }
    if (found->IsLocked()) return;
    // All selected cells are cleared before the new one is set, leaving one frame. Clicking the
    // selected cell again switches it off and back on.
    for (const auto& cell : _storeItems)
        if (cell && cell->IsSelected()) cell->Deselect();
    found->Select();
}

// Skips cells that have been destroyed. The raw pointers are for immediate use; code that waits
// must keep Refs, as the buy button's roulette does.
std::vector<IStoreItem*> StoreController::StoreItems() const {
    std::vector<IStoreItem*> cells;
    for (const auto& cell : _storeItems)
        if (cell) cells.push_back(cell.Get());
    return cells;
}

// Narrower than its name: only items for sale, so locked video skins are missing. It covers all
// pages, unlike GetCurrentPageLockedItems.
std::vector<StoreItemPtr> StoreController::GetLockedStoreItems() const { return StoreCatalog(_storePageSettings).ForSaleItems(); }

std::vector<IStoreItem*> StoreController::GetCurrentPageItems() const {
    std::vector<IStoreItem*> cells;
    if (!_storePageSettings || _storePageSettings->StorePages().empty()) return cells;
    const StorePage& page = _storePageSettings->StorePages()[static_cast<std::size_t>(CurrentPage())];
    for (IStoreItem* cell : StoreItems()) {
        const StoreItemPtr& item = cell->Settings();
        // Cells do not record their page, so they are matched to it by item id.
        if (item && std::any_of(page.Items().begin(), page.Items().end(),
                                [&](const StoreItemPtr& p) { return p && p->Id() == item->Id(); }))
            cells.push_back(cell);
    }
    return cells;
}

// Works from the settings and the saved records, not from the cells, so it does not depend on
// Initialize having built them.
std::vector<StoreItemPtr> StoreController::GetCurrentPageLockedItems() const {
    std::vector<StoreItemPtr> items;
    if (!_storePageSettings || _storePageSettings->StorePages().empty()) return items;
    for (const StoreItemPtr& item : _storePageSettings->StorePages()[static_cast<std::size_t>(CurrentPage())].Items())
        if (item && StoreCatalog::IsForSale(*item)) items.push_back(item);
    return items;
}

// Looks at the whole store, so it can be true while the current page has nothing affordable.
bool StoreController::IsStoreObjectCanBuy() const {
    return StoreCatalog(_storePageSettings).CanBuyWith(Saves::SoftCurrency().Value());
}

}  // namespace game
