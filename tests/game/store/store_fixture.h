/*
 * Turns short page and item definitions into store settings, puts the store panel on a canvas and
 * drives it with queued pointer events. Open creates the panel, gives the settings to its
 * controller and only then activates it; the lookups afterwards read cells, child objects and
 * selection frames from the live screen. Open has to come first, because the lookups go through
 * pointers that are null until then. Queued input and activation are followed by stepped frames,
 * in which the screen reacts.
 */
#pragma once
// The store screen as the game authors it (panels/store.json under a canvas with an event system),
// showing a small catalogue made for the test, and a finger to click and drag it with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/saves/saves.h"
#include "game/store/store_buttons.h"
#include "game/store/store_controller.h"
#include "game/store/store_item_component.h"
#include "game/store/store_scroll_snap.h"
#include "support/game_test_world.h"

namespace game::store_test {

// Filled by position, so the field order matters to every catalogue written in a test: {4, 0,
// true, 2} is id 4, price 0, locked, two videos, while {1, 50} is a locked item for 50 coins
// without videos.
struct ItemDef {
    int id;
    int price = 0;
    bool locked = true;
    int videos = 0;
    bool canBeSell = true;
};
struct PageDef {
    std::string type;
    std::vector<ItemDef> items;
};

inline std::shared_ptr<StorePageSettings> Catalogue(const std::vector<PageDef>& pages) {
    auto catalogue = std::make_shared<StorePageSettings>();
    for (const PageDef& def : pages) {
        StorePage page;
        page._pageType = def.type;
        page._storePage = engine::Assets::LoadTemplate("store/page.json");
        for (const ItemDef& i : def.items) {
            auto item = std::make_shared<StoreItemSettingsExtended>();
            // The id is set both as text and as a number; Cell compares the text form.
            item->SetId(std::to_string(i.id));
            item->SetIdInt(i.id);
            item->SetPrice(i.price);
            item->SetIsLocked(i.locked);
            item->SetVideoAdsCount(i.videos);
            item->SetCanBeSell(i.canBeSell);
            page._items.push_back(item);
        }
        catalogue->MutableStorePages().push_back(std::move(page));
    }
    return catalogue;
}

class StoreScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input is static and outlives a test, so it is cleared here and again in TearDown to keep
        // queued events from reaching the next one.
        engine::Input::Reset();
        canvas = world->CreateEntity("Canvas");
        canvas->AddComponent<engine::Canvas>();
        world->CreateEntity("EventSystem")->AddComponent<engine::EventSystem>();
    }
    void TearDown() override { engine::Input::Reset(); }

    // Builds the store screen on `catalogue` and shows it.
    void Open(std::shared_ptr<const StorePageSettings> catalogue) {
        store = engine::Instantiate("panels/store.json", canvas);
        ASSERT_NE(store, nullptr);
        controller = store->GetComponent<StoreController>();
        controller->SetStorePageSettings(std::move(catalogue));
        store->SetActive(true);
        world.Frames(2);
    }
    // Keeps the panel and its catalogue. The cells are rebuilt, so look them up again afterwards
    // instead of keeping earlier pointers.
    void Reopen() {
        store->SetActive(false);
        world.Frames(1);
        store->SetActive(true);
        world.Frames(2);
    }

    engine::Entity* Child(const char* path) const {
        engine::Transform* t = store->GetTransform().Find(path);
        return t ? &t->GetEntity() : nullptr;
    }
    StoreScrollSnap& Snap() const { return *controller->ScrollSnap(); }
    CustomOpenStoreItemButton& Buy() const { return *Child("BuyButton")->GetComponent<CustomOpenStoreItemButton>(); }
    engine::RectTransform& Content() const { return *Child("Pages/Content")->GetComponent<engine::RectTransform>(); }
    float PageWidth() const { return Child("Pages/Content")->GetComponent<engine::GridLayoutGroup>()->cellSize.x; }

    // Null when the catalogue has no such id. CellEntity and Shows use the result unchecked, so
    // they need an id that is on the screen.
    IStoreItem* Cell(int id) const {
        for (IStoreItem* cell : controller->StoreItems())
            if (cell->Settings()->Id() == std::to_string(id)) return cell;
        return nullptr;
    }
    engine::Entity& CellEntity(int id) const { return dynamic_cast<engine::Component*>(Cell(id))->GetEntity(); }
    // False for a missing part as well as for one hidden by itself or by an inactive parent.
    bool Shows(int id, const char* part) const {
        engine::Transform* t = CellEntity(id).GetTransform().Find(part);
        return t && t->GetEntity().ActiveInHierarchy();
    }
    std::vector<int> Framed() const {
        std::vector<int> ids;
        for (IStoreItem* cell : controller->StoreItems())
            if (Shows(std::stoi(cell->Settings()->Id()), "Select")) ids.push_back(std::stoi(cell->Settings()->Id()));
        return ids;
    }

    // The finger, in screen pixels.
    static engine::Vec2 Centre(engine::Entity& e) {
        engine::Vec3 c[4];
        e.GetComponent<engine::RectTransform>()->GetWorldCorners(c);
        // Corners 0 and 2 are taken as diagonal opposites, so their mean is the centre: (0, 0) and
        // (100, 40) give (50, 20).
        return (engine::Vec2(c[0]) + engine::Vec2(c[2])) * 0.5f;
    }
    void Pointer(engine::PointerEventType type, engine::Vec2 at) { engine::Input::QueuePointer({0, type, at}); }
    void Click(engine::Entity& e) {
        const engine::Vec2 at = Centre(e);
        Pointer(engine::PointerEventType::Down, at);
        // The press gets a frame of its own before the release is queued.
        world.Frames(1);
        Pointer(engine::PointerEventType::Up, at);
        world.Frames(2);
    }

    test::GameTestWorld world;
    engine::Entity* canvas = nullptr;
    engine::Entity* store = nullptr;
    StoreController* controller = nullptr;
};

}  // namespace game::store_test
