// The catalogue as the rest of the game uses it (gifts, prizes, the fight's double), the authored
// skins, their portraits and the badge on the store's entry.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "engine/render/body_mesh.h"
#include "engine/render/garments.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/saves/saves.h"
#include "game/player/player_skin.h"
#include "game/store/store_buttons.h"
#include "game/store/store_catalog.h"
#include "game/store/store_portrait.h"
#include "support/game_test_world.h"
#include "tests/game/store/store_fixture.h"

namespace game::store_test {
namespace {

// `world` is declared before `game` so that it is built first and destroyed last; the catalogue is
// fetched only once the test world exists.
class StoreCatalogTest : public ::testing::Test {
protected:
    test::GameTestWorld world;
    StoreCatalog game = StoreCatalog::Game();
    // What the preferences file on disk holds.
    std::unique_ptr<engine::Preferences> Reread() {
        // A new object loaded from the data folder sees only what was really written, not values
        // still held in memory by the running game.
        auto p = std::make_unique<engine::Preferences>();
        EXPECT_TRUE(p->Load(world.DataDir()));
        return p;
    }
};

TEST_F(StoreCatalogTest, EveryAuthoredSkinIsADifferentOutfitTheHeroineCanWear) {
    ASSERT_NE(game.Settings(), nullptr);
    EXPECT_GE(game.Settings()->StorePages().size(), 3u);
    const std::vector<StoreItemPtr> items = game.Items();
    EXPECT_GE(items.size(), 12u);
    std::vector<std::shared_ptr<const PlayerConfig>> heroine;
    // The configs are taken out as shared pointers inside the callback, so they can be compared
    // later without the component they came from.
    ASSERT_TRUE(engine::ReadRootComponent<PlayerSkin>(*engine::Assets::LoadTemplate("player/heroine.json"),
                                                      [&](const PlayerSkin& s) { heroine = s.PlayerConfigs(); }));
    // An outfit is told apart by its top, bottom and hair numbers and their material paths. Shoes
    // and skin are left out, so two skins that differ only in those count as alike.
    std::set<std::tuple<int, int, int, std::string, std::string, std::string>> outfits;
    for (const StoreItemPtr& item : items) {
        SCOPED_TRACE(item->Id());
        auto skin = std::dynamic_pointer_cast<const StoreItemSettingsExtended>(item);
        ASSERT_TRUE(skin && skin->GetPlayerConfig());
        // Buying it dresses her in the skin the cell shows.
        ASSERT_LT(skin->IdInt(), static_cast<int>(heroine.size()));
        // Compares pointers: both sides must share one config object, not merely hold equal ones.
        EXPECT_EQ(heroine[static_cast<std::size_t>(skin->IdInt())], skin->GetPlayerConfig());
        const PlayerConfig& c = *skin->GetPlayerConfig();
        EXPECT_TRUE(c.Top() && c.Bottom() && c.Skin() && c.Hair() && c.Shoes());
        EXPECT_GE(c.NumberShoes(), 0);
        outfits.insert({c.NumberTop(), c.NumberBottom(), c.NumberHair(), c.Top()->AssetPath(), c.Bottom()->AssetPath(),
                        c.Hair()->AssetPath()});
        // Priced in coins or in videos; only the first skin is hers from the start.
        if (skin->IdInt() == 0) {
            EXPECT_FALSE(item->IsLocked());
        } else {
            EXPECT_TRUE(item->IsLocked());
            // Works as an exclusive or: a locked skin costs either videos or coins. One with both
            // prices, or with neither, makes the two sides equal and fails.
            EXPECT_NE(item->VideoAdsCount() > 0, item->CanBeSell() && item->Price() > 0);
        }
    }
    // The set drops duplicates, so two equal outfits leave it smaller than the item list.
    EXPECT_EQ(outfits.size(), items.size()) << "two skins dress her alike";
}

TEST_F(StoreCatalogTest, ForSaleMeansSoldForCoinsStillLockedAndNotForVideos) {
    struct Case {
        bool canBeSell, locked;
        int videos;
        bool forSale;
    };
    int id = 100;
    // Only the first case is for sale. Each of the others breaks at least one condition: not
    // sellable, already unlocked, or priced in videos.
    for (Case c : {Case{true, true, 0, true}, Case{false, true, 0, false}, Case{true, false, 0, false},
                   Case{true, true, 3, false}, Case{false, true, 3, false}}) {
        StoreItemSettings item;
        // Every case takes a fresh id, because lock states are saved under the id followed by
        // "Locked" and one case should not meet another's.
        item.SetId(std::to_string(id++));
        item.SetCanBeSell(c.canBeSell);
        item.SetIsLocked(c.locked);
        item.SetVideoAdsCount(c.videos);
        EXPECT_EQ(StoreCatalog::IsForSale(item), c.forSale) << item.Id();
    }
}

TEST_F(StoreCatalogTest, UnlockingForAGiftOrAPurchaseIsOnDiskAtOnce) {
    const std::vector<StoreItemPtr> locked = game.LockedItems();
    ASSERT_EQ(locked.size(), game.Items().size() - 1);  // all but the default
    EXPECT_EQ(locked.front()->Id(), "1");                 // catalogue order

    // Unlocking takes the item off the locked list, so the next one, "2", moves to the front.
    StoreCatalog::Unlock(*locked.front());  // a gift: free
    EXPECT_EQ(game.LockedItems().front()->Id(), "2");
    EXPECT_EQ(Reread()->GetInt("1Locked"), 0);
    EXPECT_TRUE(StoreCatalog::Select(*locked.front()));
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "1");
    // Selecting a locked skin returns false and also leaves the earlier choice, "1", in place.
    EXPECT_FALSE(StoreCatalog::Select(*locked[1]));  // still locked: not worn
    EXPECT_EQ(Saves::SelectedStoreItem().Value(), "1");

    Saves::SoftCurrency().SetValue(1000);
    // Unlike Unlock, this also takes the price: 1000 less 500 leaves 500, and both the lock and
    // the balance must be on disk straight away.
    StoreCatalog::UnlockAndCharge(*locked[1]);  // 500 coins
    const auto disk = Reread();
    EXPECT_EQ(disk->GetInt("2Locked"), 0);
    EXPECT_EQ(disk->GetInt("SoftCurrency"), 1000 - locked[1]->Price());
}

TEST_F(StoreCatalogTest, SomethingCanBeBoughtOnceTheBalanceReachesAPriceForSale) {
    // One skin owned from the start, one for 120 coins and one for two videos, so the answer turns
    // on the 120 alone. A balance equal to the price is enough.
    auto catalogue = StoreCatalog(Catalogue({{"Coins", {{0, 0, false}, {1, 120}, {2, 0, true, 2}}}}));
    EXPECT_FALSE(catalogue.CanBuyWith(100));
    EXPECT_TRUE(catalogue.CanBuyWith(120));
    StoreCatalog::Unlock(*catalogue.Find("1"));
    EXPECT_FALSE(catalogue.CanBuyWith(100000));  // the video skin is not sold for coins
}

TEST_F(StoreCatalogTest, TheBadgeOnTheStoreButtonFollowsTheBalance) {
    // The smallest template the badge needs: a button whose component refers to a child by name.
    // It uses the real page settings, so the balances below depend on the prices in them.
    const engine::Json doc = engine::Json::parse(R"({ "type": "Template", "root": { "name": "StoreButton",
        "components": [ { "type": "RectTransform" },
          { "type": "BadgeNotification", "_badge": { "ref": "Badge" }, "_storePageSettings": { "asset": "settings/store_pages.json" } } ],
        "children": [ { "name": "Badge", "components": [ { "type": "RectTransform" } ] } ] } })");
    std::string error;
    auto button = engine::Template::Create("test/store_button.json", doc, &error);
    ASSERT_TRUE(button) << error;
    // Set before the button is created, so the first check covers the badge's state at creation,
    // one coin short.
    Saves::SoftCurrency().SetValue(299);  // the cheapest skin costs 300
    engine::Entity* e = engine::Instantiate(*button);
    engine::Entity* badge = &e->GetTransform().Find("Badge")->GetEntity();
    EXPECT_FALSE(badge->ActiveSelf());
    // Reaches exactly 300, and the badge must appear from the balance change alone.
    Saves::SoftCurrency().Add(1);
    EXPECT_TRUE(badge->ActiveSelf());
    StoreCatalog::Unlock(*game.Find("1"));
    // The balance is now 301 and the skin for 300 is already hers, so nothing for sale is within
    // reach and the badge goes.
    Saves::SoftCurrency().Add(1);  // the next is 500
    EXPECT_FALSE(badge->ActiveSelf());
}

TEST_F(StoreCatalogTest, TheFightsDoubleWearsTheWornSkin) {
    engine::Entity* model = world->CreateEntity("Double");
    // The figure sits on a child, as dressing is given the model and has to find the figure below
    // it.
    engine::Entity* body = world->CreateEntity("Model", model);
    auto* figure = body->AddComponent<engine::BodyFigure>();
    world.Frames(1);
    EXPECT_TRUE(game.DressInSelectedSkin(*model));  // nothing chosen: the default
    // The -1 only keeps a missing skin "0" from being dereferenced.
    EXPECT_EQ(figure->Top(), game.Find("0") ? StoreCatalog::ConfigOf(*game.Find("0"))->NumberTop() : -1);

    // Unlocked first, since Select refuses a locked skin and the double would go on wearing the
    // default.
    StoreCatalog::Unlock(*game.Find("9"));
    StoreCatalog::Select(*game.Find("9"));
    ASSERT_TRUE(game.DressInSelectedSkin(*model));
    const PlayerConfig& c = *StoreCatalog::ConfigOf(*game.Find("9"));
    EXPECT_EQ(figure->Top(), c.NumberTop());
    EXPECT_EQ(figure->Bottom(), c.NumberBottom());
    EXPECT_TRUE(figure->HairEntity(c.NumberHair())->ActiveSelf());
    EXPECT_EQ(figure->Body()->SharedMaterial(), c.Skin());
    EXPECT_EQ(figure->TopRenderer()->SharedMaterials()[0], c.Top());
    // An entity without a figure is reported with false, not treated as dressed.
    EXPECT_FALSE(game.DressInSelectedSkin(*world->CreateEntity("NoFigure")));
}

// The portrait's pixels near a colour.
int PixelsNear(const engine::OverlayTexture& t, const engine::Color& c, float tolerance, int rowFrom, int rowTo) {
    int n = 0;
    for (int y = rowFrom; y < rowTo; ++y)
        for (int x = 0; x < t.width; ++x) {
            // Four bytes a pixel, row after row: in a picture 10 wide, x 3 in row 2 is pixel 23
            // and starts at byte 92.
            const std::uint8_t* p = &t.rgba[static_cast<std::size_t>(y * t.width + x) * 4];
            // Pixels that are not almost fully opaque are skipped, so the see-through surroundings
            // never count as a colour.
            if (p[3] < 250) continue;
            const float d = std::fabs(p[0] / 255.0f - c.r) + std::fabs(p[1] / 255.0f - c.g) + std::fabs(p[2] / 255.0f - c.b);
            if (d < tolerance) ++n;
        }
    return n;
}

TEST_F(StoreCatalogTest, APortraitShowsTheSkinsColoursWhereSheWearsThemAndIsMadeOnce) {
    auto sporty = StoreCatalog::ConfigOf(*game.Find("2"));  // yellow tank, black leggings, black bun
    auto picture = StorePortraits::Of(sporty);
    ASSERT_TRUE(picture);
    // The same pointer comes back for the same config, so the picture is kept rather than drawn
    // again.
    EXPECT_EQ(picture, StorePortraits::Of(sporty));
    EXPECT_EQ(picture->width, StorePortraits::Width);
    EXPECT_EQ(picture->height, StorePortraits::Height);
    EXPECT_EQ(picture->rgba[3], 0);  // around her the cell shows through
    const int h = picture->height;
    // Shaded, so compared loosely: the tank in the upper half, the leggings in the lower.
    const engine::Color yellow = sporty->Top()->color;
    EXPECT_GT(PixelsNear(*picture, yellow, 0.45f, h / 5, h / 2), 300);
    // The bottom third may hold a few stray matches but no yellow garment; together with the check
    // above this places the tank, not just its colour.
    EXPECT_LT(PixelsNear(*picture, yellow, 0.45f, h * 2 / 3, h), 30);
    EXPECT_GT(PixelsNear(*picture, sporty->Bottom()->color, 0.3f, h / 2, h * 9 / 10), 300);
    // Another skin is another picture; as a gift the same shape in the gift colour.
    EXPECT_NE(picture->rgba, StorePortraits::Of(StoreCatalog::ConfigOf(*game.Find("5")))->rgba);
    auto gift = StorePortraits::Of(sporty, true);
    // Searched over the full height, since the gift version must lose the tank's colour everywhere
    // and show the gift colour over the whole figure instead.
    EXPECT_LT(PixelsNear(*gift, yellow, 0.45f, 0, h), 30);
    EXPECT_GT(PixelsNear(*gift, sporty->SkinGift()->color, 0.45f, 0, h), 2000);
}

}  // namespace
}  // namespace game::store_test
