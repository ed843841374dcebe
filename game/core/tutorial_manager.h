#pragma once
// Where the game's hints stand: the tutorial step the run is on and whether the regular finish
// shows distance barriers (the upgrade hint points at them). It only holds the state; the finish,
// the rival and the upgrade panel read and write it.
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "game/core/enums.h"

namespace game {

// Instance(): the first one created.
class TutorialManager : public engine::Component, public engine::SceneSingleton<TutorialManager> {
public:
    void Reflect(engine::Fields& f) override;  // "TutorialStateGame", "WellFinish"

    TutorialState TutorialStateGame = TutorialState::None;
    bool WellFinish = false;

protected:
    void Awake() override { ClaimInstance(this); }
};

}  // namespace game
