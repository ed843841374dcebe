/*
 * Writes a 60-level track preview to its own JSON file in /tmp for each seed from 1 to 40, using
 * assets that must already be in /tmp/wired_assets.
 */
#include <gtest/gtest.h>
#include <fstream>
#include "engine/content/assets.h"
#include "engine/core/random.h"
#include "game/level/track_preview.h"
#include "game/saves/saves.h"
#include "support/test_world.h"
TEST(Tmp, Seeds) {
    for (int seed = 1; seed <= 40; ++seed) {
        test::TestWorld w{{"/tmp/wired_assets", true, static_cast<std::uint64_t>(seed)}};
        game::Saves::Reload();
        engine::Assets::ClearCache();
        std::ofstream out("/tmp/preview_" + std::to_string(seed) + ".json");
        std::string e;
        EXPECT_TRUE(game::PrintTracks(60, out, &e)) << e;
    }
}
