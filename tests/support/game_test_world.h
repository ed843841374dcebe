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
// Header only: the support library is shared with the engine's tests, which do not link the game.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/content/assets.h"
#include "engine/content/fields.h"
#include "engine/content/state_dump.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/core/game_assets.h"
#include "game/core/game_events.h"
#include "game/saves/saves.h"
#include "support/test_world.h"

namespace test {

class GameTestWorld : public TestWorld {
public:
    explicit GameTestWorld(TestWorldOptions options = {}) : TestWorld(Reset(std::move(options))) {
        game::Saves::Reload();  // from the store this world pointed at its own folder
    }
    ~GameTestWorld() { engine::Input::Reset(); }

    // A GameAssets entity with the fields the game scene authors (scenes/game.json); references to
    // other entities of that scene are left unset.
    game::GameAssets& PlaceGameAssets(const std::string& scene = "scenes/game.json") {
        auto* assets = World().CreateEntity("GameAssets")->AddComponent<game::GameAssets>();
        std::string error;
        auto doc = engine::Assets::LoadJson(scene, &error);
        const engine::Json* fields = doc ? FindComponent(*doc, "GameAssets") : nullptr;
        if (!fields) {
            ADD_FAILURE() << scene << " has no GameAssets component " << error;
            return *assets;
        }
        engine::ReadContext ctx(scene);
        ctx.onRef = [](engine::RefRequest) {};
        engine::Fields f(ctx, *fields);
        assets->Reflect(f);
        EXPECT_FALSE(ctx.Failed()) << ctx.ErrorText();
        return *assets;
    }

    // The centre of a button the --state-out snapshot lists as pressable (shown, not covered), or
    // nothing when it lists no such button.
    std::optional<engine::Vec2> ButtonCentre(const std::string& path) {
        const engine::Json state = engine::StateDump::Build();
        for (auto& b : state["buttons"])
            if (b["path"] == path)
                return engine::Vec2{b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2,
                                    b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2};
        return std::nullopt;
    }
    // Presses and releases the pointer at the centre of that button and steps two frames; a
    // failure when the button is not pressable.
    void Click(const std::string& path) {
        std::optional<engine::Vec2> at = ButtonCentre(path);
        if (!at) {
            ADD_FAILURE() << "no visible button " << path << " in " << engine::StateDump::Build()["buttons"].dump();
            return;
        }
        ClickAt(*at);
    }
    void ClickAt(engine::Vec2 at) {
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, at});
        engine::Input::QueuePointer({0, engine::PointerEventType::Up, at});
        Frames(2);
    }

private:
    static TestWorldOptions Reset(TestWorldOptions options) {
        game::GameEvents::ClearAll();
        engine::Input::Reset();
        return options;
    }
    // The first component of `type` anywhere in a scene document's entity tree.
    static const engine::Json* FindComponent(const engine::Json& node, const std::string& type) {
        if (node.is_object()) {
            if (auto c = node.find("components"); c != node.end() && c->is_array())
                for (auto& component : *c)
                    if (component.is_object() && component.value("type", "") == type) return &component;
            for (const char* list : {"entities", "children"})
                if (auto l = node.find(list); l != node.end() && l->is_array())
                    for (auto& child : *l)
                        if (auto* found = FindComponent(child, type)) return found;
        }
        return nullptr;
    }
};

}  // namespace test
