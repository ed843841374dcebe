/*
 * Chooses a camera framing record for the player's current state and eases the virtual camera
 * toward it on each physics step. Setup places the rig around the player and subscribes to the
 * movement system; from then on state changes, or direct SwitchState calls, go through Select,
 * which swaps the active record. FixedUpdate only reads that record, so a change of state shows as
 * a gradual move rather than a cut. Select also logs its keys in a bounded history that the state
 * dump prints.
 */
#include "game/player/camera_controller.h"

#include "engine/camera/camera_extensions.h"
#include "engine/camera/virtual_camera.h"
#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/core/game_events.h"
#include "game/player/lock_camera.h"
#include "game/player/player_handler.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(CameraController);
ENGINE_REGISTER_RECORD(CameraStateSettings);
ENGINE_REGISTER_RECORD(GameCameraSettings);

void CameraStateSettings::Reflect(engine::Fields& f) {
    f("statePosition", statePosition)("position", position)("rotation", rotation)("dampSpeed", dampSpeed)(
        "tInt", tInt)("zoomFolowing", zoomFolowing)("cameraOffset", cameraOffset)("pan", pan)(
        "speedOffset", speedOffset)("speedZoomCamera", speedZoomCamera)("speedTInt", speedTInt);
}

void GameCameraSettings::Reflect(engine::Fields& f) {
    f("_dampSpeed", _dampSpeed)("_dampSpeedRotation", _dampSpeedRotation)("_fovCamera", _fovCamera)(
        "_cameraStateSettings", _cameraStateSettings);
}

void CameraController::Reflect(engine::Fields& f) {
    f("_cameraOffset", _cameraOffset)("_cameraRecomposer", _cameraRecomposer)("_mainCamera", _mainCamera)(
        "_startCamera", _startCamera)("_gameCameraSettings", _gameCameraSettings)("_movementSystem", _movementSystem);
}

void CameraController::Awake() {
    // The dump section may be called after this component is gone, so the lambda captures a Ref
    // and reports null in that case.
    engine::Ref<CameraController> self(this);
    engine::StateDump::AddSection("camera", [self]() -> engine::Json {
        if (!self) return nullptr;
        engine::Vec3 p{0, 0, 0};
        if (auto* camera = engine::Camera::Main()) p = camera->GetTransform().Position();
        engine::Json history = engine::Json::array();
        for (const auto& [key, time] : self->_history) history.push_back({{"key", engine::EnumName(key)}, {"time", time}});
        return {{"key", engine::EnumName(self->_currentState)}, {"position", {p.x, p.y, p.z}}, {"history", history}};
    });
}

void CameraController::Start() { Listen(GameEvents::OnGameStart, &CameraController::OnGameStart); }

void CameraController::OnGameStart() {
    if (auto* start = _startCamera.Get()) start->GetEntity().SetActive(false);
}

// The first record with a matching key wins; later duplicates are never reached. Null entries are
// skipped.
std::shared_ptr<const CameraStateSettings> CameraController::FindRecord(PlayerStates key) const {
    if (!_gameCameraSettings) return nullptr;
    for (auto& record : _gameCameraSettings->_cameraStateSettings)
        if (record && record->statePosition == key) return record;
    return nullptr;
}

void CameraController::Setup(PlayerHandler* player, engine::Vec3) {
    // Assigned directly rather than through Select, so nothing enters the history. If there is no
    // None record this is null, and FixedUpdate idles until a key with a record is selected.
    _cameraSettings = FindRecord(PlayerStates::None);
    _currentState = PlayerStates::None;
    if (auto* main = _mainCamera.Get()) {
        _lockCameraX = main->GetEntity().GetComponent<LockCameraX>();
        _lockCameraY = main->GetEntity().GetComponent<LockCameraY>();
    }
    // On a first Setup without a player `_stateCamera` stays None, so easing does not begin.
    if (!player) return;
    // The camera follows her drawn figure (smoothed between physics steps), not the body itself.
    engine::Entity& followed = player->RootPlayer() ? player->RootPlayer()->GetEntity() : player->GetEntity();
    if (auto* lock = _lockCameraX.Get()) lock->SetPlayer(&followed);

    // The rig is authored as offsets from her.
    const engine::Vec3 at = player->GetTransform().Position();
    // Her position is added to the current one, so this relies on the rig still being at its
    // authored offset: (0, 5, -8) with her at (0, 0, 10) becomes (0, 5, 2). A second call would
    // add her position again.
    if (auto* start = _startCamera.Get()) start->GetTransform().SetPosition(start->GetTransform().Position() + at);
    GetTransform().SetPosition(GetTransform().Position() + at);

    // Read after the rig has moved, so the locked height includes her own.
    if (auto* lock = _lockCameraY.Get()) lock->m_YPosition = GetTransform().Position().y;
    if (auto* main = _mainCamera.Get()) {
        main->GetTransform().SetPosition(GetTransform().Position());
        main->follow = &followed;
        main->ForceCameraPosition(GetTransform().Position(), main->GetTransform().Rotation());
    }

    // Dropping the old subscription first means a previous system stops driving this camera, even
    // when no new system is found.
    _stateChanged.Reset();
    // A system that is already set takes precedence over the player's own.
    if (!_movementSystem) _movementSystem = player->GetPlayerSystem();
    if (auto* system = _movementSystem.Get()) _stateChanged = system->OnStateChanged.Listen(this, &CameraController::OnStateChanged);
    _stateCamera = StateCamera::Setup;
}

void CameraController::Select(PlayerStates key) {
    // A key without a record keeps the current framing rather than losing the camera.
    auto record = FindRecord(key);
    if (!record) return;
    _cameraSettings = std::move(record);
    // The key changes only together with the record, so CurrentKey names the framing in use, not
    // the last one requested.
    _currentState = _cameraSettings->statePosition;
    // The latest keys, for the state snapshot.
    constexpr std::size_t kHistoryLimit = 256;
    // The oldest entry is dropped before the new one is added, so the history never exceeds 256.
    if (_history.size() >= kHistoryLimit) _history.pop_front();
    _history.emplace_back(_currentState, engine::Time::TimeSinceStart());
}

void CameraController::OnStateChanged(BaseState& state) {
    // The comparison is with the last key that had a record. Going from A to a state without one
    // and back to A returns here, as A's framing never left.
    if (state.Id() == _currentState) return;
    _state = state.Id();
    engine::Log::Line(state.Name());
    Select(state.Id());
}

void CameraController::SwitchState(PlayerStates value) {
    if (value == _currentState) return;
    engine::Log::Line(engine::EnumName(value));
    Select(value);
}

// This only stores the system. Listening starts in Setup, so call it before Setup for its state
// changes to reach the camera.
void CameraController::SetMovementSystem(PlayerSystem* system) { _movementSystem = system; }

void CameraController::LockXPositionCamera() {
    if (auto* lock = _lockCameraX.Get()) lock->m_isFollowX = true;
}
void CameraController::NotLockXPositionCamera() {
    if (auto* lock = _lockCameraX.Get()) lock->m_isFollowX = false;
}
void CameraController::LockYPositionCamera() {
    if (auto* lock = _lockCameraY.Get()) lock->m_isFollowY = true;
}
void CameraController::NotLockYPositionCamera() {
    if (auto* lock = _lockCameraY.Get()) lock->m_isFollowY = false;
}

void CameraController::FixedUpdate() {
    if (_stateCamera != StateCamera::Setup || !_cameraSettings) return;
    const CameraStateSettings& s = *_cameraSettings;
    const float f = engine::Time::FixedDeltaTime();
    if (auto* r = _cameraRecomposer.Get()) {
        // Each step covers a share of the remaining gap: a 0.02 s step at speed 3 closes 6% of it.
        r->followAttachment = engine::Math::Lerp(r->followAttachment, s.zoomFolowing, f * s.speedZoomCamera);
        r->tilt = engine::Math::Lerp(r->tilt, s.tInt, f * s.speedTInt);
        // The record has no speed for pan, so its rate is fixed at 3.
        r->pan = engine::Math::Lerp(r->pan, s.pan, f * 3);
    }
    // Clamping the share stops a high speed from overshooting: 0.02 s at speed 60 gives 1.2, which
    // becomes 1 and lands exactly on the target.
    if (auto* o = _cameraOffset.Get()) o->offset += (s.cameraOffset - o->offset) * engine::Math::Clamp01(f * s.speedOffset);
}

}  // namespace game
