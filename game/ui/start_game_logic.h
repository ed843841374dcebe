#pragma once
// The start panel: waits for the first tap of a level and announces the start of the run.
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace game {

class StartGameLogic : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "IsTapToPlaly"

    // Bound to the tap-to-play control: the first tap of a level raises OnGameStart.
    void OnTapToPlay();
    bool IsTapToPlaly = false;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void ClearTap() { IsTapToPlaly = false; }
};

// On the tap-to-play control: the press itself starts the run, so a finger put down and kept down
// runs at once (she runs while the finger is held; a start on release would leave her standing).
class TapToPlayPress : public engine::Component, public engine::IPointerDownHandler {
public:
    void Reflect(engine::Fields& f) override;  // "_startGameLogic" (else the one up the hierarchy)
    void OnPointerDown(engine::PointerEventData& e) override;

private:
    engine::Ref<StartGameLogic> _startGameLogic;
};

}  // namespace game
