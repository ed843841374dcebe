/*
 * Builds a world for game tests on top of TestWorld and drives its buttons by pointer. Global game
 * state is cleared before the base world exists, and saves are reloaded once it does. Clicking
 * goes from a state snapshot to a button's centre, then to queued pointer events, then to frames
 * that consume them.
 */
#include "support/game_test_world.h"

#include <gtest/gtest.h>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"

namespace test {

namespace {
// Called from the base initializer, so the events and input are already clear when TestWorld's
// constructor runs; the options pass through unchanged.
TestWorldOptions ResetGame(TestWorldOptions options) {
    game::GameEvents::ClearAll();
    engine::Input::Reset();
    return options;
}

// The first component of `type` anywhere in a scene document's entity tree.
const engine::Json* FindComponent(const engine::Json& node, const std::string& type) {
    // Depth first, a node's own components before its children. The result points into the
    // document, which must outlive it.
    if (!node.is_object()) return nullptr;
    if (auto c = node.find("components"); c != node.end() && c->is_array())
        for (auto& component : *c)
            if (component.is_object() && component.value("type", "") == type) return &component;
    for (const char* list : {"entities", "children"})
        if (auto l = node.find(list); l != node.end() && l->is_array())
            for (auto& child : *l)
                if (auto* found = FindComponent(child, type)) return found;
    return nullptr;
}
}  // namespace

GameTestWorld::GameTestWorld(TestWorldOptions options) : TestWorld(ResetGame(std::move(options))) {
    game::Saves::Reload();  // from the store this world pointed at its own folder
}

GameTestWorld::~GameTestWorld() { engine::Input::Reset(); }

game::GameAssets& GameTestWorld::PlaceGameAssets(const std::string& scene) {
    // Created before the lookup so that there is a component to return even when the scene lacks
    // one.
    auto* assets = World().CreateEntity("GameAssets")->AddComponent<game::GameAssets>();
    std::string error;
    auto doc = engine::Assets::LoadJson(scene, &error);
    const engine::Json* fields = doc ? FindComponent(*doc, "GameAssets") : nullptr;
    if (!fields) {
        ADD_FAILURE() << scene << " has no GameAssets component " << error;
        return *assets;
    }
    engine::ReadContext ctx(scene);
    // References to other entities are dropped, as those entities are not loaded here.
    ctx.onRef = [](engine::RefRequest) {};
    engine::Fields f(ctx, *fields);
    assets->Reflect(f);
    EXPECT_FALSE(ctx.Failed()) << ctx.ErrorText();
    return *assets;
}

std::optional<engine::Vec2> GameTestWorld::ButtonCentre(const std::string& path) {
    // The rect is read as x, y, width, height: [100, 40, 200, 60] gives the centre (200, 70).
    const engine::Json state = engine::StateDump::Build();
    for (auto& b : state["buttons"])
        if (b["path"] == path)
            return engine::Vec2{b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2,
                                b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2};
    return std::nullopt;
}

bool GameTestWorld::Click(const std::string& path) {
    std::optional<engine::Vec2> at = ButtonCentre(path);
    if (!at) {
        ADD_FAILURE() << "no visible button " << path << " in " << engine::StateDump::Build()["buttons"].dump();
        return false;
    }
    ClickAt(*at);
    return true;
}

void GameTestWorld::ClickAt(engine::Vec2 at) {
    // Press and release are queued together at one point, then two frames run to handle them.
    engine::Input::QueuePointer({0, engine::PointerEventType::Down, at});
    engine::Input::QueuePointer({0, engine::PointerEventType::Up, at});
    Frames(2);
}

}  // namespace test
