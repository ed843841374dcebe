#pragma once
// The game camera: picks a framing record for the heroine's movement state and eases the virtual
// camera's offset, tilt, pan and follow attachment toward it every physics step.
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "engine/content/record.h"
#include "engine/core/component.h"
#include "game/core/enums.h"

namespace engine {
class VirtualCamera;
class VirtualCameraOffset;
class VirtualCameraRecomposer;
}  // namespace engine

namespace game {

class PlayerSystem;
class PlayerHandler;
class BaseState;
class LockCameraX;
class LockCameraY;

// One camera position, keyed by a movement state (or one of the camera-only keys).
class CameraStateSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;
    PlayerStates statePosition = PlayerStates::None;
    engine::Vec3 position{0, 0, 0};
    engine::Vec3 rotation{0, 0, 0};
    float dampSpeed = 0;
    float tInt = 0;          // target tilt
    float zoomFolowing = 1;  // target follow attachment
    engine::Vec3 cameraOffset{0, 0, 0};
    float pan = 0;
    float speedOffset = 3;
    float speedZoomCamera = 3;
    float speedTInt = 3;
};

class GameCameraSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override;
    float _dampSpeed = 0;
    float _dampSpeedRotation = 0;
    float _fovCamera = 60;
    std::vector<std::shared_ptr<const CameraStateSettings>> _cameraStateSettings;
};

ENGINE_ENUM(StateCamera, None = 0, Setup = 1)

class CameraController : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    void Setup(PlayerHandler* player, engine::Vec3 positionSpawn);
    void SwitchState(PlayerStates value);
    void LockXPositionCamera();
    void NotLockXPositionCamera();
    void LockYPositionCamera();
    void NotLockYPositionCamera();

    PlayerStates CurrentKey() const { return _currentState; }
    const CameraStateSettings* CurrentSettings() const { return _cameraSettings.get(); }
    engine::VirtualCamera* MainCamera() const { return _mainCamera.Get(); }
    engine::VirtualCamera* StartCamera() const { return _startCamera.Get(); }
    void SetMovementSystem(PlayerSystem* system);
    void SetGameCameraSettings(std::shared_ptr<const GameCameraSettings> settings) { _gameCameraSettings = std::move(settings); }
    engine::VirtualCameraRecomposer* Recomposer() const { return _cameraRecomposer.Get(); }

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    std::shared_ptr<const CameraStateSettings> FindRecord(PlayerStates key) const;
    void Select(PlayerStates key);
    void OnStateChanged(BaseState& state);
    void OnGameStart();

    engine::Ref<engine::VirtualCameraOffset> _cameraOffset;
    engine::Ref<engine::VirtualCameraRecomposer> _cameraRecomposer;
    engine::Ref<engine::VirtualCamera> _mainCamera;
    engine::Ref<engine::VirtualCamera> _startCamera;
    std::shared_ptr<const GameCameraSettings> _gameCameraSettings;
    engine::Ref<PlayerSystem> _movementSystem;

    PlayerStates _state = PlayerStates::None;
    std::shared_ptr<const CameraStateSettings> _cameraSettings;
    engine::Ref<LockCameraX> _lockCameraX;
    engine::Ref<LockCameraY> _lockCameraY;
    StateCamera _stateCamera = StateCamera::None;
    PlayerStates _currentState = PlayerStates::None;
    engine::Subscription _stateChanged;  // on the movement system set up last
    std::deque<std::pair<PlayerStates, float>> _history;  // keys selected, with the time
};

}  // namespace game
