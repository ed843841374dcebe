#pragma once
// Turns the primary pointer into the numbers the movement states steer by: a sideways offset per
// frame, a running direction, the drag since touch-down, and swipe events.
#include <memory>

#include "engine/content/record.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace game {

class PlayerSettings;

// Chooses how the running direction is derived: off = always straight ahead.
class TouchSettings : public engine::Record {
public:
    void Reflect(engine::Fields& f) override { f("_isHoldDown", _isHoldDown); }
    bool IsHoldDown() const { return _isHoldDown; }
    void SetIsHoldDown(bool v) { _isHoldDown = v; }

private:
    bool _isHoldDown = false;
};

class TouchInput : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    engine::Event<float> SwipeEnd;  // +1 right, -1 left

    engine::Vec3 GetDirection() const { return _direction; }
    // The steering offset. Read inside a physics step it is the finger's sideways movement since
    // the previous step (clamped), so steering does not depend on how frames and steps interleave.
    engine::Vec3 GetDelta() const;
    engine::Vec3 GetStartMouseDelta() const { return {_delta.x, _delta.y, 0}; }
    bool GetTouch() const { return _isTouch; }
    engine::Vec3 GetSwipeDelta() const { return _swipeDelta; }
    engine::Vec3 GetScreenPointOffset() const { return _curPosition; }
    engine::Transform* PlayerTransform() const { return _playerTransform ? &_playerTransform->GetTransform() : nullptr; }
    void SetPlayerTransform(engine::Transform* t) { _playerTransform = t ? &t->GetEntity() : nullptr; }
    // Limits of the drag (MaxSpeedSide, DeadZoneSwipe); the defaults of a new record until set.
    void SetPlayerSettings(std::shared_ptr<const PlayerSettings> settings);
    const TouchSettings* GetTouchSettings() const { return _touchSettings.get(); }
    void SetTouchSettings(std::shared_ptr<const TouchSettings> settings) { _touchSettings = std::move(settings); }

protected:
    void Update() override;

private:
    void DragUpdate(engine::Vec2 pointer, bool down, bool held);
    void SwipeUpdate(engine::Vec2 pointer, bool down, bool held);
    const PlayerSettings& Settings() const;

    std::shared_ptr<const TouchSettings> _touchSettings;
    std::shared_ptr<const PlayerSettings> _playerSettings;
    engine::Vec3 velocity{0, 0, 0};
    engine::Vec3 _mousePos{0, 0, 0};
    engine::Vec2 _deltaPosition{0, 0};
    engine::Vec2 _delta{0, 0};
    engine::Vec2 _currentPosition{0, 0};
    engine::Vec2 _startMousePos{0, 0};
    engine::Vec2 _lastPosition{0, 0};
    engine::Vec3 _direction{0, 0, 0};
    engine::Vec3 _touchOffset{0, 0, 0};
    engine::Vec3 _screenPoint{0, 0, 0};
    engine::Vec3 _screenPointOffset{0, 0, 0};
    engine::Vec3 _curPosition{0, 0, 0};
    engine::Vec3 _swipeDelta{0, 0, 0};
    engine::Vec3 _mousePosSwipe{0, 0, 0}, _currentPositionSwipe{0, 0, 0}, _lastPositionSwipe{0, 0, 0};
    engine::Ref<engine::Entity> _playerTransform;
    mutable float _pendingOffsetX = 0;  // movement of the frames since the latest physics step
    mutable float _stepOffsetX = 0;
    mutable double _stepLatchedAt = -1;
    double _stepSeenAt = -1;  // the latest physics step that a frame has seen
    bool _isTouch = false;
    bool _isSwipe = false;
    float _timeSwipe = -1e9f;
    float _durationSwipe = 0.2f;
};

}  // namespace game
