// The segment catalogue balances a level's food by each segment's authored food value; that value
// must be what the segment's spawn points really hand out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera/dolly_cart.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/growth/coin.h"
#include "game/growth/edible.h"
#include "game/growth/spawner_subject.h"
#include "game/growth/treadmill_eats.h"
#include "game/level/segment_level.h"
#include "support/game_test_world.h"

namespace {

namespace fs = std::filesystem;

TEST(SegmentFoodTest, EachSegmentsFoodValueIsWhatItsSpawnPointsHold) {
    test::GameTestWorld world;
    world.PlaceGameAssets();  // the edible templates as the game scene authors them

    struct Held {
        std::string path;
        int food, authored;
    };
    std::vector<Held> held;
    int points = 0;
    int eatsWithFood = 0, eats = 0;
    for (const auto& file : fs::directory_iterator(fs::path(SNACK_ASSETS_DIR) / "segments")) {
        const std::string path = "segments/" + file.path().filename().string();
        auto tpl = engine::Assets::LoadTemplate(path);
        ASSERT_TRUE(tpl);
        engine::Entity* segment = engine::Instantiate(*tpl);
        ASSERT_TRUE(segment);
        auto* info = segment->GetComponent<game::SegmentLevel>();
        if (!info) continue;
        const int here = int(segment->GetComponentsInChildren<game::SpawnerSubject>().size());
        points += here;
        world.Frames(1);
        int food = 0;
        for (auto* edible : segment->GetComponentsInChildren<game::Edible>())
            if (!edible->GetComponentInParent<engine::DollyCart>()) food += edible->Health();
        for (auto* coin : segment->GetComponentsInChildren<game::Coin>()) food += coin->Health();
        if (info->Kind() == game::SegmentType::Eats) {
            ++eats;
            if (here > 0) ++eatsWithFood;
        }
        // A food treadmill's stream is counted by its author's estimate.
        if (!segment->GetComponentInChildren<game::TreadmillEats>()) held.push_back({path, food, info->Food()});
        world->Destroy(segment);
        world.Frames(1);
    }
    if (points == 0) GTEST_SKIP() << "no segment carries spawn points yet";
    for (const Held& h : held) EXPECT_EQ(h.food, h.authored) << h.path;
    EXPECT_EQ(eatsWithFood, eats);
}

}  // namespace
