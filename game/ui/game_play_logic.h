#pragma once
// The gameplay panel's logic: the growth bar is set up with the heroine when the panel starts, and
// the hub's in-run events show and hide the bar, the finish tap display, the beam indicator and
// the purple-burger notice.
#include "engine/core/component.h"

namespace game {

class AssGrowUI;
class TapGrowUI;
class PlayerHandler;

class GamePlayLogic : public engine::Component {
public:
    // "_beamLogic", "_assGrowUI", "_tapGrowUI", "_burgerPurple"
    void Reflect(engine::Fields& f) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnBeamStart(PlayerHandler& player);
    void OnBeamStop();
    void OnFinishTapStart();
    void OnFinishTapStop();
    void OnNotification();
    void OnFinishGame();
    void Show(engine::Component* c, bool on);

    engine::Ref<engine::Entity> _beamLogic;
    engine::Ref<AssGrowUI> _assGrowUI;
    engine::Ref<TapGrowUI> _tapGrowUI;
    engine::Ref<engine::Entity> _burgerPurple;
};

}  // namespace game
