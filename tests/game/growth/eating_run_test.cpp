// A run over food and coins: the real heroine on a road with spawn points, the growth bar on her.
// Every pickup moves her health by its amount within her bounds, coins pay one each, her body's
// blend shapes end at the weights of her size and the bar's fill follows her health.
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/assets.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/image.h"
#include "game/core/game_assets.h"
#include "game/growth/ass_grow2.h"
#include "game/growth/ass_grow_ui.h"
#include "game/growth/bar_tween.h"
#include "game/growth/inventory_eat.h"
#include "game/growth/spawner_subject.h"
#include "game/player/heroine_test_scene.h"

namespace {

using game::EatType;

// Health on either side of one pickup. The health event carries the new value alone, so the test
// remembers the previous one itself.
struct Change {
    float before, after;
};

TEST(EatingRunTest, PickupsMoveHealthWithinBoundsCoinsPayAndBodyAndBarFollow) {
    for (const char* variant : {"butt_old", "butt_new"}) {
        SCOPED_TRACE(variant);
        // The pass below overwrites the shared growth record in place. Dropping cached assets
        // before each pass, and once more after the last, makes the next load start from the files
        // again.
        engine::Assets::ClearCache();
        test::HeroineScene scene;
        game::Saves::ValueGrowAss().SetValue(variant);
        auto* assets = scene.world->CreateEntity("GameAssets")->AddComponent<game::GameAssets>();
        assets->Coin = engine::Assets::LoadTemplate("edibles/coin.json");
        assets->Burger = engine::Assets::LoadTemplate("edibles/burger.json");
        assets->BigBurger = engine::Assets::LoadTemplate("edibles/burger_big.json");
        assets->Broccoli = engine::Assets::LoadTemplate("edibles/broccoli.json");
        assets->BigBroccoli = engine::Assets::LoadTemplate("edibles/broccoli_big.json");
        assets->Cake = engine::Assets::LoadTemplate("edibles/cake.json");
        assets->Hotdog = engine::Assets::LoadTemplate("edibles/hotdog.json");

        // Down past the minimum, up past the maximum, coins in between.
        const std::vector<EatType> track = {
            EatType::BroccoleBig, EatType::Broccole, EatType::Coin,      EatType::Burger,    EatType::BurgerBig,
            EatType::Coin,        EatType::Cake,     EatType::BurgerBig, EatType::BurgerBig, EatType::Hotdog,
            EatType::Coin,        EatType::Burger,   EatType::Broccole};
        auto* segment = scene.world->CreateEntity("Segment");
        for (std::size_t i = 0; i < track.size(); ++i) {
            auto* point = scene.world->CreateEntity("SpawnPoint", segment);
            // Thirteen points stand 2.5 apart from z = 3, so the last is at z = 33. The run below
            // ends past 3 + 2.5 * 13 = 35.5, behind the last pickup.
            point->GetTransform().SetLocalPosition({0, 0, 3.0f + 2.5f * float(i)});
            point->AddComponent<game::SpawnerSubject>()->SetEatType(track[i]);
        }

        const auto& s = *scene.system->GetPlayerSettings();
        ASSERT_TRUE(scene.Spawn());
        game::HealthSystem* health = scene.player->GetHealthSystem();
        auto* grow = scene.player->GetComponentInChildren<game::AssGrow2>();
        ASSERT_TRUE(grow && grow->Settings());
        // What the game manager does for the chosen variant: its values go into the shared record.
        auto chosen = engine::Assets::Load<game::AssGrowSettings>(std::string(variant) == "butt_old"
                                                                      ? "settings/ass_grow_first.json"
                                                                      : "settings/ass_grow_second.json");
        ASSERT_TRUE(chosen);
        // The values are written into the record the component already holds. The accessor hands
        // it out as const, hence the cast.
        std::const_pointer_cast<game::AssGrowSettings>(grow->Settings())->CopyFrom(*chosen);
        auto* bar = engine::Instantiate("growth/growth_bar.json")->GetComponent<game::AssGrowUI>();
        bar->Setup(s.MinXp(), s.MaxXP(), scene.player);

        std::vector<Change> changes;
        // Read before subscribing, so the first recorded change starts from the health she really
        // had.
        float last = health->GetHealth();
        health->OnHealthChanged.Subscribe([&](game::HealthSystem&, const game::OnHealthEventArgs& e) {
            changes.push_back({last, e.Health});
            last = e.Health;
        });
        std::vector<int> amounts;
        // These are the raw amounts of the pickups, before any clamp, so they can be compared with
        // the authored numbers even where her health stops at a bound.
        scene.player->OnHealthChange.Subscribe([&](int amount) { amounts.push_back(amount); });
        const int coinsBefore = game::Saves::SoftCurrency().Value();

        scene.StartRunning();
        ASSERT_TRUE(scene.world->StepUntil([&] { return scene.Position().z > 3.0f + 2.5f * float(track.size()); }, 1200));
        // Leaves time for the last body ease to finish before the weights are read.
        scene.world.Seconds(0.5f);

        // These stop the test on a mismatch, because the loop below indexes `expected` by the
        // number of changes. Coins and pickups eaten at a bound must report a change too.
        ASSERT_EQ(amounts.size(), track.size());
        ASSERT_EQ(changes.size(), track.size());
        const std::vector<int> expected = {-3, -1, 0, 1, 3, 0, 2, 3, 3, 2, 0, 1, -1};
        EXPECT_EQ(amounts, expected);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(i);
            // The clamp applies at every pickup, not to the sum at the end. Whatever goes past a
            // bound is lost, so the order of the track affects the result.
            const float want = std::clamp(changes[i].before + float(expected[i]), float(s.MinXp()), float(s.MaxXP()));
            EXPECT_FLOAT_EQ(changes[i].after, want);
        }
        // Food between the early broccoli and the last one adds 1 + 3 + 2 + 3 + 3 + 2 + 1 = 15,
        // enough to reach the maximum. The final broccoli then takes off one.
        EXPECT_FLOAT_EQ(health->GetHealth(), float(s.MaxXP()) - 1);
        // The track holds three coins. They show as 0 in the amounts above and pay through the
        // currency instead.
        EXPECT_EQ(game::Saves::SoftCurrency().Value(), coinsBefore + 3);

        engine::SkinnedMeshRenderer* body = scene.player->BodyRenderer();
        // The weight is compared with the chosen record's own mapping, so the check holds for
        // either variant's numbers.
        EXPECT_NEAR(body->GetBlendShapeWeight(game::GROW_BLEND_SHAPE), grow->Settings()->GrowWeight(health->GetHealth()),
                    0.01f);
        // The track starts with slimming food, so nothing of the thin shape may remain once she
        // has grown back.
        EXPECT_EQ(body->GetBlendShapeWeight(game::THIN_BLEND_SHAPE), 0);
        auto* fill = bar->GetEntity().GetTransform().Find("Frame/Fill")->GetEntity().GetComponent<engine::Image>();
        EXPECT_FLOAT_EQ(fill->fillAmount, game::BarShare(health->GetHealth(), s.MinXp(), s.MaxXP()));

        auto* inventory = scene.player->GetComponent<game::InventoryEat>();
        ASSERT_TRUE(inventory);
        // Only the plain kinds count: the three big burgers and the big broccoli on the track are
        // left out.
        EXPECT_EQ(inventory->CountBurger(), 2);
        EXPECT_EQ(inventory->CountBrocoli(), 2);
    }
    engine::Assets::ClearCache();
}

}  // namespace
