// Every raise of a hub event is recorded for the state snapshot, with its arguments as plain values.
#include <gtest/gtest.h>

#include "engine/content/state_dump.h"
#include "game/core/game_events.h"
#include "game/player/player_handler.h"
#include "support/game_test_world.h"

namespace {

TEST(HubRecord, RaisesInOrderWithTheirArgumentsAndOnlyTheLatestTenThousand) {
    test::GameTestWorld world;
    auto* heroine = world->CreateEntity("Heroine")->AddComponent<game::PlayerHandler>();
    // Two frames at 60 per second put the raises below at frame 2 and about 0.033 seconds.
    world.Frames(2);
    game::GameEvents::OnGameLose.Raise();  // nobody listens: still a raise
    game::GameEvents::OnPraisePlay.Raise("WOW", {1.5f, 2, -3});
    game::GameEvents::OnFinishBonusAssTap.Raise(4, 1);
    // A component argument is recorded as the name of its entity, here "Heroine".
    game::GameEvents::OnBeamStart.Raise(*heroine);

    engine::Json hub = engine::StateDump::Build()["hub"];
    ASSERT_EQ(hub.size(), 4u);
    // The time is copied from the record itself, so this comparison checks the other fields
    // exactly and leaves the time to the tolerance check that follows.
    EXPECT_EQ(hub[0], (engine::Json{{"frame", 2}, {"time", hub[0]["time"]}, {"event", "OnGameLose"}, {"args", engine::Json::array()}}));
    EXPECT_NEAR(hub[0]["time"].get<double>(), 2.0 / 60, 1e-3);
    EXPECT_EQ(hub[1]["args"], engine::Json::parse(R"(["WOW", [1.5, 2.0, -3.0]])"));
    EXPECT_EQ(hub[2]["args"], engine::Json::parse("[4, 1]"));
    EXPECT_EQ(hub[3]["args"], engine::Json::parse(R"(["Heroine"])"));

    // With the four earlier raises this makes 10004, so the oldest four are dropped and the record
    // runs from argument 0 to 9999.
    for (int i = 0; i < 10000; ++i) game::GameEvents::OnGameWin.Raise(i);
    hub = engine::StateDump::Build()["hub"];
    ASSERT_EQ(hub.size(), 10000u);
    EXPECT_EQ(hub.front()["args"][0], 0) << "the four earlier raises went first";
    EXPECT_EQ(hub.back()["args"][0], 9999);
}

}  // namespace
