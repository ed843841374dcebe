#include "game/player/finish_camera_controller.h"

#include "engine/camera/dolly_cart.h"
#include "engine/camera/smooth_path.h"
#include "engine/camera/virtual_camera.h"
#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "game/core/game_events.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FinishCameraController);

void FinishCameraController::Reflect(engine::Fields& f) {
    f("_cart", _cart)("_path", _path)("_virtualCamera", _virtualCamera)("_speed", _speed)(
        "_durationFight", _durationFight);
}

void FinishCameraController::Init() {
    if (auto* cart = _cart.Get()) cart->speed = _speed;
    _timeFight = engine::Time::TimeSinceStart();
    _isInit = true;
}

void FinishCameraController::Update() {
    // The delay counts from Init only: before the finish line calls it there is no fight to start.
    if (!_isInit || _isCompleteMove || engine::Time::TimeSinceStart() - _timeFight <= _durationFight) return;
    _isCompleteMove = true;
    GameEvents::OnFightJiggleGame.Raise();
}

}  // namespace game
