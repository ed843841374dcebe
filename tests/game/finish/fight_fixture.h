#pragma once
// A boss finish as authored (arena, both fighters, the fight camera) and the fight panel as
// authored, in a headless world with no track and no heroine: the fight runs on the hub's events
// and on taps at chosen arrow angles.
//
//   FightArena arena;                 // finish/boss_ass.json placed, nothing started
//   FightArena later(FightArena::Later); Saves::EnemySkinValue().SetValue(7); later.Place();
//   arena.ReachFinish();              // OnFinishGame: the fighters are set up
//   arena.StartFight();               // the panel opens, OnFightJiggleStart
//   arena.TapAt(0);                   // the arrow straight up, a tap
#include <gtest/gtest.h>

#include <string>

#include "engine/content/template.h"
#include "engine/core/entity.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/finish/fight_gate.h"
#include "game/finish/fight_jiggle_system.h"
#include "game/finish/gate_arrow.h"
#include "game/ui/fight_jiggle_panel.h"
#include "support/game_services.h"
#include "support/game_test_world.h"

namespace game::test_fight {

// An entity below `root` by path, active or not.
inline engine::Entity* Below(engine::Entity& root, const std::string& path) {
    engine::Transform* t = root.GetTransform().Find(path);
    return t ? &t->GetEntity() : nullptr;
}

// Places a panel template under a canvas and opens it the way the panel switcher does.
inline engine::Entity* OpenPanelTemplate(engine::Entity& canvas, const std::string& path) {
    engine::Entity* panel = engine::Instantiate(path, &canvas);
    if (panel) panel->SetActive(true);
    return panel;
}

// The authored game settings, through a settings manager as the game scene has one.
inline void PlaceAuthoredSettings(engine::World& world) {
    auto* manager = world.CreateEntity("Settings")->AddComponent<GameSettingsManager>();
    test::SetFields(*manager, {{"_gameSettings", {{"asset", "settings/game_settings.json"}}}});
}

struct FightArena {
    // Placing later leaves room to set persisted values in the fresh world first.
    enum When { Now, Later };
    explicit FightArena(When when = Now, const std::string& finishTemplate = "finish/boss_ass.json")
        : finishTemplate(finishTemplate) {
        canvas = world->CreateEntity("Canvas");
        canvas->AddComponent<engine::Canvas>();
        if (when == Now) Place();
    }
    void Place() {
        finish = engine::Instantiate(finishTemplate);
        world.Frames(1);
        fight = finish ? finish->GetComponentInChildren<FightJiggleSystem>(true) : nullptr;
    }

    void ReachFinish() {
        GameEvents::OnFinishGame.Raise();
        world.Frames(1);
    }
    void OpenPanel() {
        panel = OpenPanelTemplate(*canvas, "panels/fight_jiggle.json");
        world.Frames(1);
        gate = panel ? panel->GetComponentInChildren<FightGate>(true) : nullptr;
        arrow = panel ? Below(*panel, "FightGate/Menu/Dial/Arrow") : nullptr;
    }
    void StartFight() {
        OpenPanel();
        GameEvents::OnFightJiggleStart.Raise();
        world.Frames(1);
    }
    // The arrow set to `angle` and a tap, as if the sweep had just brought it there.
    void TapAt(float angle) {
        ASSERT_TRUE(gate && arrow);
        SetGateAngle(*arrow, angle);
        gate->OnClickStopArrow();
    }
    JiggleHuman& Player() const { return *fight->Player(); }
    JiggleHuman& Enemy() const { return *fight->Enemy(); }

    std::string finishTemplate;
    test::GameTestWorld world;
    engine::Entity* canvas = nullptr;
    engine::Entity* finish = nullptr;
    engine::Entity* panel = nullptr;
    engine::Entity* arrow = nullptr;
    FightJiggleSystem* fight = nullptr;
    FightGate* gate = nullptr;
};

}  // namespace game::test_fight
