#pragma once
// A light-weight heroine for obstacle tests: the player component with a health system of a chosen
// size and a capsule on her entity, plus a log of what she was told (punches, walls, deaths) and of
// the obstacles that broke (by entity name). The obstacles themselves come from the authored
// segments or from small templates written inline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/core/world.h"
#include "engine/physics/primitive_colliders.h"
#include "game/core/game_events.h"
#include "game/player/player_handler.h"
#include "support/game_test_world.h"

namespace test {

struct ObstacleFixture {
    GameTestWorld world;
    game::PlayerHandler* player = nullptr;
    engine::Collider* collider = nullptr;
    std::vector<game::EnemyEventArgs> punches;
    std::vector<game::WallEventArgs> walls;
    int deaths = 0;
    std::vector<std::string> glassBreaks, wallBreaks;
    engine::Subscriptions hub;

    ObstacleFixture() {
        auto* e = world->CreateEntity("Heroine");
        e->SetTag("Player");
        collider = e->AddComponent<engine::CapsuleCollider>();
        player = e->AddComponent<game::PlayerHandler>();
        player->Setup(std::make_shared<game::HealthSystem>(37, -2, 0), nullptr);
        player->OnPunch.Subscribe([this](const game::EnemyEventArgs& a) { punches.push_back(a); });
        player->OnPunchWall.Subscribe([this](const game::WallEventArgs& a) { walls.push_back(a); });
        player->OnDeadPlayer.Subscribe([this] { ++deaths; });
        hub.Add(game::GameEvents::OnGlassBreak, [this](engine::Component& c) { glassBreaks.push_back(c.GetEntity().Name()); })
            .Add(game::GameEvents::OnWallBreak, [this](engine::Component& c) { wallBreaks.push_back(c.GetEntity().Name()); });
    }

    void SetHealth(float health) {
        player->SetHealthSystem(std::make_shared<game::HealthSystem>(37, -2, health));
    }
    void At(engine::Vec3 p) { player->GetTransform().SetPosition(p); }

    // A segment as the track builder lays it, run up to its first frame.
    engine::Entity* Segment(const std::string& path, engine::Vec3 at = {0, 0, 0}) {
        auto tpl = engine::Assets::LoadTemplate(path);
        EXPECT_TRUE(tpl) << path;
        engine::Entity* e = tpl ? engine::Instantiate(*tpl, at, engine::Quat{1, 0, 0, 0}) : nullptr;
        world.Frames(1);
        return e;
    }
    // A template written in the test: {"name": ..., "components": [...], "children": [...]}.
    engine::Entity* Build(const std::string& rootJson) {
        std::string error;
        auto tpl = engine::Template::Create("test/inline.json",
                                            engine::Json::parse(R"({"type": "Template", "root": )" + rootJson + "}"),
                                            &error);
        EXPECT_TRUE(tpl) << error;
        engine::Entity* e = tpl ? engine::Instantiate(*tpl) : nullptr;
        world.Frames(1);
        return e;
    }
    static engine::Entity* Child(engine::Entity* root, const std::string& path) {
        engine::Transform* t = root ? root->GetTransform().Find(path) : nullptr;
        EXPECT_TRUE(t) << path;
        return t ? &t->GetEntity() : nullptr;
    }
    // She runs into the collider of `e` (the trigger dispatch), and out of it.
    void Enter(engine::Entity* e) { player->DispatchTriggerEnter(*e->GetComponent<engine::Collider>()); }
    void Leave(engine::Entity* e) {
        engine::ComponentEvents::TriggerExit(*player, *e->GetComponent<engine::Collider>());
    }
};

}  // namespace test
