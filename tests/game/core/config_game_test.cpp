#include <gtest/gtest.h>

#include "engine/content/fields.h"
#include "engine/content/json.h"
#include "engine/core/world.h"
#include "game/core/config_game.h"
#include "game/core/haptics.h"
#include "game/core/saves/saves.h"
#include "support/game_test_world.h"

namespace {
// The first start of an old device (API level 25 or lower) switches vibration off; later starts
// and newer devices leave the player's choice alone.
TEST(ConfigGame, VibrationStartsOffOnlyOnOldDevicesAtTheFirstStart) {
    struct Case {
        int apiLevel;
        int expected;
    };
    for (Case c : {Case{25, 0}, Case{26, 1}, Case{33, 1}}) {
        test::GameTestWorld w;
        engine::Entity* e = w->CreateEntity("Config");
        e->SetActive(false);
        auto* config = e->AddComponent<game::ConfigGame>();
        engine::Json j = {{"_deviceApiLevel", c.apiLevel}};
        engine::ReadContext ctx("test");
        engine::Fields f(ctx, j);
        config->Reflect(f);
        e->SetActive(true);
        EXPECT_EQ(game::Haptics::ApiLevel(), c.apiLevel);
        EXPECT_EQ(game::Saves::VibrationSetting().Value(), c.expected) << "API level " << c.apiLevel;
    }
}
}  // namespace
