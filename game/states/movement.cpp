#include "game/states/movement.h"

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_settings.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"

namespace game {

namespace {
engine::Vec3 Projected(SurfaceSlider* slider, engine::Vec3 direction) {
    const engine::Vec3 d = engine::Math::Normalized(direction);
    return slider ? slider->Project(d) : d;
}

// Placed at once (not at the next step) so that the state's clamp right after sees the new x.
void MoveBy(engine::Rigidbody* body, engine::Vec3 offset) {
    if (body) body->SetPosition(body->Position() + offset);
}
}  // namespace

float SteeringFactor(float startDeltaX, float screenShare, float screenWidthPixels) {
    const float band = screenShare * screenWidthPixels;
    const float f = engine::Math::InverseLerp(-band, band, startDeltaX);
    return f < 0.5f ? 1 - f : f;
}

MovePhysics::MovePhysics(SurfaceSlider* surfaceSlider, TouchInput* touchInput, engine::Rigidbody* rigidbody,
                         const PlayerSettings& playerSettings)
    : _surfaceSlider(surfaceSlider), _touchInput(touchInput), _rigidbody(rigidbody), _playerSettings(playerSettings) {}

engine::Vec3 MovePhysics::ModifierDirection(engine::Vec3 p) {
    if (p.y < 0) p.y = _playerSettings.SpeedForwardDown();
    else _multiplayForward = p.y != 0 ? _playerSettings.MultiplayForward() : 1;
    return p;
}

void MovePhysics::Movement(engine::Vec3 direction, float speedForward, float speedSide) {
    _direction = direction;
    engine::Vec3 p = Projected(_surfaceSlider.Get(), direction);
    _multiplayForward = 1;
    TouchInput* touch = _touchInput.Get();
    const float screenWidth = static_cast<float>(engine::World::Get().ScreenWidth());
    const float factor = SteeringFactor(touch ? touch->GetStartMouseDelta().x : 0, _playerSettings.ScreenWidth(), screenWidth);
    p = ModifierDirection(p);
    const float step = engine::Time::DeltaTime();
    const float touchX = touch ? touch->GetDelta().x : 0;
    _currentOffset = {touchX * factor * (step * speedSide), std::min(p.y, 0.0f),
                      p.z * (_multiplayForward * speedForward * step)};
    MoveBy(_rigidbody.Get(), _currentOffset);
}

engine::Vec3 MoveTreadmill::ModifierDirection(engine::Vec3 p) {
    p = MovePhysics::ModifierDirection(p);
    if (_direction == engine::Vec3{0, 0, 0}) p.z = _playerSettings.SpeedForwardTreadmillDown();
    return p;
}

MovePoint::MovePoint(SurfaceSlider* surfaceSlider, engine::Rigidbody* rigidbody)
    : _surfaceSlider(surfaceSlider), _rigidbody(rigidbody) {}

void MovePoint::Movement(engine::Vec3 direction, float speedForward, float speedSide) {
    const engine::Vec3 p = Projected(_surfaceSlider.Get(), direction);
    const float step = engine::Time::DeltaTime();
    _currentOffset = {p.x * step * speedSide, 0, p.z * step * speedForward};
    MoveBy(_rigidbody.Get(), _currentOffset);
}

}  // namespace game
