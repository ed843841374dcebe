#pragma once
// Sliding down a chute: she shoots forward at the slide's speed, steers a little, leans with the
// surface, and loses health every DurationDamageSlide seconds until the chute's end jump takes her
// off it.
#include <memory>

#include "game/player/player_settings.h"
#include "game/states/base_state.h"

namespace engine {
class Rigidbody;
}

namespace game {

class TouchInput;
class CameraController;
class SurfaceSlider;
class PlayerFx;

class SlideMovement : public BaseState {
public:
    SlideMovement(PlayerHandler* player, IPlayerStateSwitcher* switcher, TouchInput* touchInput,
                  CameraController* camera, std::shared_ptr<const PlayerSettings> playerSettings);
    SNACK_STATE_ID(SlideMovement)

    void Start(const IDataProvider* dataProvider) override;
    void Stop() override;
    void LogicLateUpdate() override {}
    void LogicUpdate() override;
    void FinishLogic() override {}

private:
    void SetAssSize() const;

    std::shared_ptr<const PlayerSettings> _playerSettings;
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<TouchInput> _touchInpit;
    engine::Ref<CameraController> _cameraController;
    engine::Ref<PlayerFx> _playerFx;
    float _screenoffset;
    float _speedSide;
    float _speedForward;
    float _clampLeft, _clampRight;
    float _timePerDamage = 0;
};

}  // namespace game
