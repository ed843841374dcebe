/*
 * Tracks the road normal by casting rays down and flattens directions onto that plane. Collision
 * callbacks cast from the contact, and Update takes over for a short while once contact is lost.
 * They share the last collider and one time stamp, which marks the start of the current refresh
 * window.
 */
#include "game/player/surface_slider.h"

#include "engine/content/registry.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SurfaceSlider);

namespace {
constexpr float kRayLength = 20;
}

engine::Vec3 SurfaceSlider::Project(engine::Vec3 forward) const {
    // Removes the part along the normal: forward (0, 0, 1) with normal (0, 0.8, -0.6) gives (0,
    // 0.48, 0.64), which is shorter than the input.
    return forward - _normal * glm::dot(forward, _normal);
}

bool SurfaceSlider::CastDown(engine::Vec3 origin) {
    engine::RaycastHit hit;
    const std::uint32_t road = engine::Layers::GetMask({"Road"});
    // A miss keeps the previous normal.
    if (!engine::Physics::Raycast(origin, -engine::Math::Up, hit, kRayLength, road,
                                  engine::QueryTriggerInteraction::Ignore))
        return false;
    _normal = hit.normal;
    return true;
}

engine::Vec3 SurfaceSlider::ContactOrigin(const engine::Collision& collision) const {
    if (!collision.contacts.empty() && collision.contacts.front().thisCollider)
        return collision.contacts.front().thisCollider->GetBounds().center;
    return GetTransform().Position() + engine::Math::Up;
}

void SurfaceSlider::OnCollisionEnter(const engine::Collision& collision) {
    _lastCollision = collision.collider;
    if (CastDown(ContactOrigin(collision))) _timeCollisionStay = engine::Time::TimeSinceStart();
}

void SurfaceSlider::OnCollisionStay(const engine::Collision& collision) {
    _lastCollision = collision.collider;
    if (engine::Time::TimeSinceStart() - _timeCollisionStay < _durationCollisionStay)
        CastDown(ContactOrigin(collision));
}

void SurfaceSlider::OnCollisionExit(const engine::Collision& collision) {
    // When she moves from A to B and B's enter comes first, A's late exit must not clear B.
    if (_lastCollision.Get() != collision.collider) return;
    _lastCollision.Reset();
    _timeCollisionStay = engine::Time::TimeSinceStart();
}

void SurfaceSlider::Update() {
    if (_lastCollision || engine::Time::TimeSinceStart() - _timeCollisionStay >= _durationCollisionStay) return;
    // A little above her feet: a ray that starts on the road's surface would not see it.
    CastDown(GetTransform().Position() + engine::Vec3{0, 0.05f, 0});
}

}  // namespace game
