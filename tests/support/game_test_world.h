#pragma once
// A headless world for the game's tests: everything a TestWorld gives (fresh data folder, real
// assets, seed 1), plus what a game test must not inherit from the previous one: the hub's events
// emptied, the persisted values read afresh from the new store, no pointer input queued. The
// authored table of templates of the game scene is placed on request.
//
//   test::GameTestWorld world;
//   game::GameAssets& assets = world.PlaceGameAssets();   // heroine, edibles, finishes as authored
//   world.Frames(3);
//   world.Click("Canvas/StartPanel/TapToPlay");             // as a person would, where it shows
//
// Only the game's test programs may use it: they link the game, the engine's do not.
#include <optional>
#include <string>

#include "engine/core/math.h"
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

    // The centre of a button the --state-out snapshot lists as pressable (shown, not covered), or
    // nothing when it lists no such button.
    std::optional<engine::Vec2> ButtonCentre(const std::string& path);
    // Presses and releases the pointer at the centre of that button and steps two frames; a
    // failure (and false) when the button is not pressable.
    bool Click(const std::string& path);
    void ClickAt(engine::Vec2 at);
};

}  // namespace test
