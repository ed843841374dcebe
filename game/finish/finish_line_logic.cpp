#include "game/finish/finish_line_logic.h"

#include "engine/camera/smooth_path.h"
#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/player/finish_camera_controller.h"
#include "game/states/finish_states.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FinishLineLogic);

void FinishLineLogic::Reflect(engine::Fields& f) {
    f("_finishCameraController", _finishCameraController)("_cameraSmoothPath", _cameraSmoothPath)(
        "_pointWayCamera", _pointWayCamera)("_timeDurationOpacity", _timeDurationOpacity)(
        "_materialOpacity", _materialOpacity);
}

void FinishLineLogic::Awake() { Listen(GameEvents::OnFightJiggleStart, &FinishLineLogic::OnFightJiggleStart); }

void FinishLineLogic::Start() {
    // Each way point k sits the sum of the first k + 1 steps ahead of the line.
    engine::SmoothPath* path = _cameraSmoothPath.Get();
    if (!path) return;
    float z = GetTransform().LocalPosition().z;
    for (std::size_t k = 0; k < path->waypoints.size() && k < _pointWayCamera.size(); ++k) {
        z += _pointWayCamera[k];
        path->waypoints[k].position.z = z;
    }
}

void FinishLineLogic::OnFinishGame() {
    _isCrossed = true;
    if (FinishCameraController* camera = _finishCameraController.Get()) {
        camera->Init();
        camera->GetEntity().SetActive(true);
        camera->SetEnabled(true);
    }
    GameEvents::OnFinishGame.Raise();
    StopAtTheLine();
}

// The jiggle fight in the arena takes over from here; the line only notes that it has begun.
void FinishLineLogic::OnFightJiggleStart() {
    if (!_isCrossed || _isFightStarted) return;
    _isFightStarted = true;
}

void FinishLineLogic::StopAtTheLine() {
    GameManager* manager = GameManager::Instance();
    if (PlayerSystem* system = manager ? manager->PlayerSystem() : nullptr) system->SwitchState<FinishState>();
}

}  // namespace game
