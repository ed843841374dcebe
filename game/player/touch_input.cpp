#include "game/player/touch_input.h"

#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "game/player/player_settings.h"

namespace game {

ENGINE_REGISTER_COMPONENT(TouchInput);
ENGINE_REGISTER_RECORD(TouchSettings);

void TouchInput::Reflect(engine::Fields& f) {
    f("_touchSettings", _touchSettings)("_durationSwipe", _durationSwipe);
}

void TouchInput::SetPlayerSettings(std::shared_ptr<const PlayerSettings> settings) {
    _playerSettings = std::move(settings);
}

const PlayerSettings& TouchInput::Settings() const {
    static const PlayerSettings defaults;
    return _playerSettings ? *_playerSettings : defaults;
}

engine::Vec3 TouchInput::GetDelta() const {
    if (!engine::Time::InFixedStep()) return _touchOffset;
    const double step = engine::Time::FixedTime();
    if (step != _stepLatchedAt) {
        const float limit = Settings().MaxSpeedSide();
        _stepOffsetX = engine::Math::Clamp(_pendingOffsetX, -limit, limit);
        _pendingOffsetX = 0;
        _stepLatchedAt = step;
    }
    return {_stepOffsetX, 0, 0};
}

void TouchInput::Update() {
    if (auto* events = engine::EventSystem::current(); events && events->IsPointerOverGameObject()) return;
    const engine::Vec2 pointer = engine::Input::MousePosition();
    const bool held = engine::Input::GetMouseButton(0);
    // A finger already down when steering first sees it (its press landed on an interface element,
    // such as the start panel that the press itself closes) begins its touch here: measured from
    // where the last touch ended it would throw her sideways.
    const bool down = engine::Input::GetMouseButtonDown(0) || (held && !_isTouch);
    DragUpdate(pointer, down, held);
    SwipeUpdate(pointer, down, held);
}

void TouchInput::DragUpdate(engine::Vec2 pointer, bool down, bool held) {
    // Movement offered to a physics step that nobody steered by is dropped, so a state that does
    // not steer leaves no sideways jump for the next one that does.
    const double lastStep = engine::Time::FixedTime();
    if (lastStep != _stepSeenAt) {
        if (lastStep != _stepLatchedAt) _pendingOffsetX = 0;
        _stepSeenAt = lastStep;
    }
    engine::Camera* camera = engine::Camera::Main();
    engine::Transform* player = PlayerTransform();
    if (down) {
        _mousePos = {pointer, 0};
        _startMousePos = _currentPosition = _lastPosition = pointer;
        _isTouch = true;
        _pendingOffsetX = 0;
        if (camera && player) {
            _screenPoint = camera->WorldToScreenPoint(player->Position());
            _screenPointOffset = player->Position() - camera->ScreenToWorldPoint({pointer, _screenPoint.z});
        }
    } else if (held) {
        if (camera && player) {
            const float depth = camera->WorldToScreenPoint(player->Position()).z;
            _curPosition = camera->ScreenToWorldPoint({pointer, depth}) + _screenPointOffset;
        }
        _deltaPosition = pointer - _lastPosition;
        _delta = pointer - _startMousePos;
        _mousePos = {pointer, 0};
        _currentPosition = _lastPosition = pointer;
        _isTouch = true;
        const engine::Vec2 d = glm::length(_deltaPosition) > 0 ? glm::normalize(_deltaPosition) : engine::Vec2{0, 0};
        _direction = {d.x, 0, 1};
        const float limit = Settings().MaxSpeedSide();
        _touchOffset = {engine::Math::Clamp(_deltaPosition.x, -limit, limit), 0, 0};
        _pendingOffsetX += _deltaPosition.x;
    } else {
        _isTouch = false;
        _delta = _currentPosition - _startMousePos;
        _startMousePos = {0, 0};
        _screenPointOffset = _touchOffset = {0, 0, 0};
        _pendingOffsetX = 0;
        _deltaPosition = {0, 0};
        _direction = {0, 0, 0};
        _lastPosition = _currentPosition;
    }
    if (!_touchSettings || !_touchSettings->IsHoldDown()) _direction = {0, 0, 1};
}

void TouchInput::SwipeUpdate(engine::Vec2 pointer, bool down, bool held) {
    const engine::Vec3 p{pointer, 0};
    if (down) {
        _mousePosSwipe = _currentPositionSwipe = _lastPositionSwipe = p;
    } else if (held) {
        const float now = engine::Time::TimeSinceStart();
        if (now - _timeSwipe < _durationSwipe) return;
        if (_isSwipe) {
            _mousePosSwipe = _currentPositionSwipe = _lastPositionSwipe = p;
            _isSwipe = false;
        }
        _currentPositionSwipe = p;
        _swipeDelta = p - _lastPositionSwipe;
        _lastPositionSwipe = p;
        if (std::fabs(_swipeDelta.x) > Settings().DeadZoneSwipe()) {
            const float side = _swipeDelta.x > 0 ? 1.0f : -1.0f;
            _isSwipe = true;
            _swipeDelta = {0, 0, 0};
            _timeSwipe = now;
            SwipeEnd.Raise(side);
        }
    } else {
        _swipeDelta = _mousePosSwipe = {0, 0, 0};
        _lastPositionSwipe = _currentPositionSwipe;
    }
}

}  // namespace game
