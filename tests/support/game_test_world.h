#pragma once
// A headless world for the game's tests: everything a TestWorld gives (fresh data folder, real
// assets, seed 1), plus what a game test must not inherit from the previous one: the hub's events
// emptied, the persisted values read afresh from the new store, no pointer input queued. The
// authored table of templates of the game scene is placed on request.
//
//   test::GameTestWorld world;
//   game::GameAssets& assets = world.PlaceGameAssets();   // heroine, edibles, finishes as authored
//   world.Frames(3);
//
// Only the game's test programs may use it: they link the game, the engine's do not.
#include <string>

#include "support/test_world.h"

namespace game {
class GameAssets;
}

namespace test {

class GameTestWorld : public TestWorld {
public:
    explicit GameTestWorld(TestWorldOptions options = {});
    ~GameTestWorld();

    // A GameAssets entity with the fields the game scene authors (scenes/game.json); references to
    // other entities of that scene are left unset.
    game::GameAssets& PlaceGameAssets(const std::string& scene = "scenes/game.json");
};

}  // namespace test
