/*
 * Connects a collider component to the physics world and computes its world bounds. Enabling
 * registers it with the current world, and disabling or destroying it unregisters it. Setters
 * store the new value and then report the change through ShapeChanged, which does nothing while
 * the collider has no world.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/content/fields.h"
#include "engine/core/entity.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    // An unchanged flag returns early, so the world is not told of a change that did not happen.
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(const Vec3& center) {
    center_ = center;
    ShapeChanged();
}

void Collider::SetMaterial(std::shared_ptr<const PhysicMaterial> material) {
    material_ = std::move(material);
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (world_) world_->ColliderChanged(*this);
}

Rigidbody* Collider::AttachedRigidbody() const { return slot_ && slot_->body ? slot_->body->rb : nullptr; }

void Collider::OnEnable() {
    if (auto* p = PhysicsWorld::Current()) p->Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::Reflect(Fields& f) { f("center", center_)("isTrigger", isTrigger_)("material", material_); }

// Works from Describe() and the transform alone, so it also answers for a collider that is not
// registered.
Bounds Collider::GetBounds() const {
    ShapeDesc d = Describe();
    const Transform& t = GetEntity().GetTransform();
    const Mat4& m = t.LocalToWorld();
    Vec3 s = glm::abs(t.LossyScale());
    Vec3 c = t.TransformPoint(d.center);
    switch (d.kind) {
        case ShapeDesc::Kind::Box: return Bounds{d.center, d.size * 0.5f}.Transformed(m);
        // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 with
        // scale (1, 2, 1) gives 1.
        case ShapeDesc::Kind::Sphere: return Bounds{c, Vec3(d.radius * std::max({s.x, s.y, s.z}))};
        case ShapeDesc::Kind::Capsule: {
            int axis = std::clamp(d.direction, 0, 2);
            float r = d.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            // Half the length of the straight part between the caps, never below zero. Height 2
            // and radius 0.5 at unit scale give 0.5, so an upright capsule's box reaches 0.5 + 0.5
            // = 1 up and down.
            float half = std::max(0.0f, d.height * s[axis] * 0.5f - r);
            Vec3 a{0, 0, 0};
            a[axis] = 1;
            Vec3 seg = glm::abs(t.Rotation() * a) * half;
            return Bounds{c, seg + Vec3(r)};
        }
        default: {
            if (!d.mesh || d.mesh->vertices.empty()) return Bounds{c, Vec3(0)};
            // Starts from a real vertex rather than zero, so a mesh lying away from its origin
            // does not get a box stretched back to it.
            Vec3 lo = d.mesh->vertices[0], hi = lo;
            for (auto& v : d.mesh->vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
            return Bounds::FromMinMax(lo + d.center, hi + d.center).Transformed(m);
        }
    }
}

}  // namespace engine
