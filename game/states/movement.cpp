/*
 * Turns steering into velocity for the physics body. Each mover's Movement projects the wanted
 * direction onto the surface and scales it by speeds and the time step into _currentOffset.
 * MoveBeam sets the velocity from that itself; the others hand it to MoveBodyBy, which trims the
 * sideways part through SideStepRoom and fits the vertical speed to the slope. ClampBodyX corrects
 * the velocity already set, so it has to come after the movement call of the same step.
 */
#include "game/states/movement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_settings.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"

namespace game {

namespace {
// A surface whose normal points less upward than this is a wall, not a road to ride along.
constexpr float kMinRoadNormalY = 0.1f;
// Gap kept to geometry that stops a sideways step.
constexpr float kSkin = 0.01f;

engine::Vec3 Projected(SurfaceSlider* slider, engine::Vec3 direction) {
    const engine::Vec3 d = engine::Math::Normalized(direction);
    return slider ? slider->Project(d) : d;
}

// The solid collider that stands for the body in queries (her capsule), if any.
const engine::Collider* SolidCollider(const engine::Rigidbody& body) {
    // The first solid one found wins; triggers are passed over because they block nothing.
    for (const engine::Collider* c : body.GetEntity().GetComponentsInChildren<engine::Collider>())
        if (!c->IsTrigger()) return c;
    return nullptr;
}

// Layers whose solid colliders she collides with.
std::uint32_t BlockingMask(int layer) {
    std::uint32_t mask = 0;
    for (int other = 0; other < 32; ++other)
        if (!engine::Physics::GetIgnoreLayerCollision(layer, other)) mask |= 1u << other;
    return mask;
}

}  // namespace

void MoveBodyBy(engine::Rigidbody* body, SurfaceSlider* slider, engine::Vec3 offset) {
    if (!body) return;
    const float step = engine::Time::DeltaTime();
    // A paused step would mean dividing by zero; the velocity is left alone instead.
    if (!(step > 0)) return;
    offset.x = SideStepRoom(*body, offset.x);
    engine::Vec3 v{offset.x / step, body->Velocity().y, offset.z / step};
    const engine::Vec3 n = slider ? slider->Normal() : engine::Vec3{0, 0, 0};
    if (n.y > kMinRoadNormalY) {
        const float along = -(n.x * v.x + n.z * v.z) / n.y;  // vertical speed that keeps her on the plane
        // With normal (0, 0.8, -0.6) and v.z 4, along is 3, so she climbs at 3 or faster. Downhill
        // it is negative, and a fall already quicker than that is kept.
        if (along > 0) v.y = std::max(v.y, along);
        else if (along < 0) v.y = std::min(v.y, along);
    }
    body->SetVelocity(v);
}

float SideStepRoom(const engine::Rigidbody& body, float dx) {
    const engine::Collider* collider = SolidCollider(body);
    if (!collider || dx == 0) return dx;
    const engine::Bounds b = collider->GetBounds();
    const float halfWidth = b.extents.x;
    // Within this the solver always pushes her back out on the side she came from.
    if (std::fabs(dx) < halfWidth * 0.5f) return dx;
    const engine::Vec3 side{dx > 0 ? 1.0f : -1.0f, 0, 0};
    // Keeps the outer rays half a width inside the ends: with half height 0.9 and half width 0.3
    // they sit at -0.6, 0 and 0.6. For a body wider than tall all three fall on the middle.
    const float reach = std::min(halfWidth, b.extents.y);
    const float heights[] = {-b.extents.y + reach, 0, b.extents.y - reach};  // feet, middle, head
    const std::uint32_t mask = BlockingMask(collider->GetEntity().Layer());
    float room = std::fabs(dx);
    for (float h : heights) {
        engine::RaycastHit hit;
        const engine::Vec3 origin = b.center + engine::Vec3{0, h, 0};
        if (engine::Physics::Raycast(origin, side, hit, halfWidth + room, mask, engine::QueryTriggerInteraction::Ignore))
            room = std::max(0.0f, std::min(room, hit.distance - halfWidth - kSkin));
    }
    return side.x * room;
}

void StopHorizontally(engine::Rigidbody* body) {
    if (body) body->SetVelocity({0, body->Velocity().y, 0});
}

// Shortens the coming step and does not move the body: at x 1.9 with speed 10, step 0.02 and right
// edge 2, next would be 2.1, so v.x becomes 5. A body already outside is sent back to the edge.
void ClampBodyX(engine::Rigidbody* body, float left, float right) {
    if (!body) return;
    const float step = engine::Time::DeltaTime();
    if (!(step > 0)) return;  // nothing moves in a paused step
    const engine::Vec3 p = body->Position();
    engine::Vec3 v = body->Velocity();
    const float next = p.x + v.x * step;
    const float clamped = engine::Math::Clamp(next, left, right);
    if (clamped == next) return;
    v.x = (clamped - p.x) / step;
    body->SetVelocity(v);
}

// Gives 0.5 for a start delta of 0 and grows alike to both sides: with a band of 250 pixels, 125
// gives 0.75, and -125 gives 0.25, which is folded to 0.75.
float SteeringFactor(float startDeltaX, float screenShare, float screenWidthPixels) {
    const float band = screenShare * screenWidthPixels;
    const float f = engine::Math::InverseLerp(-band, band, startDeltaX);
    return f < 0.5f ? 1 - f : f;
}

MovePhysics::MovePhysics(SurfaceSlider* surfaceSlider, TouchInput* touchInput, engine::Rigidbody* rigidbody,
                         const PlayerSettings& playerSettings)
    : _surfaceSlider(surfaceSlider), _touchInput(touchInput), _rigidbody(rigidbody), _playerSettings(playerSettings) {}

engine::Vec3 MovePhysics::ModifierDirection(engine::Vec3 p) {
    // Downhill leaves _multiplayForward at the 1 Movement has just set, so that reset must stay
    // ahead of this call.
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
    // Sideways motion follows the finger's delta; direction decides only the slope and forward
    // parts.
    _currentOffset = {touchX * factor * (step * speedSide), std::min(p.y, 0.0f),
                      p.z * (_multiplayForward * speedForward * step)};
    MoveBodyBy(_rigidbody.Get(), _surfaceSlider.Get(), _currentOffset);
}

engine::Vec3 MoveTreadmill::ModifierDirection(engine::Vec3 p) {
    p = MovePhysics::ModifierDirection(p);
    // Without steering the treadmill still gives her a set forward value. _direction is the
    // unprojected input, which Movement stores before this runs.
    if (_direction == engine::Vec3{0, 0, 0}) p.z = _playerSettings.SpeedForwardTreadmillDown();
    return p;
}

MovePoint::MovePoint(SurfaceSlider* surfaceSlider, engine::Rigidbody* rigidbody)
    : _surfaceSlider(surfaceSlider), _rigidbody(rigidbody) {}

// Both axes come from the direction here, with no touch input and no slope multiplier.
void MovePoint::Movement(engine::Vec3 direction, float speedForward, float speedSide) {
    const engine::Vec3 p = Projected(_surfaceSlider.Get(), direction);
    const float step = engine::Time::DeltaTime();
    _currentOffset = {p.x * step * speedSide, 0, p.z * step * speedForward};
    MoveBodyBy(_rigidbody.Get(), _surfaceSlider.Get(), _currentOffset);
}

MoveBeam::MoveBeam(SurfaceSlider* surfaceSlider, engine::Rigidbody* rigidbody, const ObstaclePosition& obstaclePosition)
    : _surfaceSlider(surfaceSlider), _rigidbody(rigidbody), _obstaclePosition(obstaclePosition) {}

void MoveBeam::Movement(engine::Vec3 direction, float speedForward, float speedSide) {
    engine::Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    const float step = engine::Time::DeltaTime();
    const engine::Vec3 toStart = _obstaclePosition.StartPosition - body->Position();
    const float forward = Projected(_surfaceSlider.Get(), direction).z * _multiplayForward * speedForward * step;
    // Projected normalizes toStart, so the pull depends on its bearing and not its length: without
    // a slider, an offset of (0.3, 0, -0.4) gives 0.6 of speedSide, and less as she gets farther
    // along the beam.
    const float lateral = Projected(_surfaceSlider.Get(), toStart).x * speedSide * step;
    _currentOffset = {lateral, 0, forward};
    if (!(step > 0)) return;
    // The beam carries her: she neither sinks into it nor takes off from it.
    body->SetVelocity({lateral / step, std::min(body->Velocity().y, 0.0f), forward / step});
}

MoveFinish::MoveFinish(SurfaceSlider* surfaceSlider, engine::Rigidbody* rigidbody, const PlayerSettings& playerSettings)
    : _surfaceSlider(surfaceSlider), _rigidbody(rigidbody), _playerSettings(playerSettings) {}

void MoveFinish::Movement(engine::Vec3 direction, float speedForward, float) {
    SurfaceSlider* slider = _surfaceSlider.Get();
    const engine::Vec3 s = Projected(slider, direction);
    const float step = engine::Time::DeltaTime();
    float side = 0;
    if (engine::Rigidbody* body = _rigidbody.Get()) {
        const engine::Vec3 at = body->Position();
        // Since Projected normalizes, on flat ground she drifts to the centre at full side speed
        // however far off she is; the dead zone keeps her from swinging to and fro about x = 0.
        if (std::fabs(at.x) > CENTRE_DEAD_ZONE) side = Projected(slider, {-at.x, 0, 0}).x;
    }
    const float up = s.y < 0 ? std::min(_playerSettings.SpeedForwardDown(), 0.0f) : std::min(s.y, 0.0f);
    const float climb = s.y > 0 ? _playerSettings.MultiplayForward() : 1.0f;
    _currentOffset = {side * _playerSettings.SpeedSide() * step, up,
                      s.z * climb * speedForward * _multiplayForward * step};
    MoveBodyBy(_rigidbody.Get(), slider, _currentOffset);
}

}  // namespace game
