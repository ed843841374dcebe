/*
 * Holds the sizes of box, sphere and capsule colliders and guards them on two paths. A setter
 * called from code logs a bad value and keeps the old one, while Reflect, which has already
 * overwritten the field when it reads, reports to the read context and falls back to the class
 * default. An accepted setter value ends in ShapeChanged, and Describe packs the current fields
 * and the centre into a ShapeDesc.
 */
#include "engine/physics/primitive_colliders.h"

#include <string>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider);
ENGINE_REGISTER_COMPONENT(SphereCollider);
ENGINE_REGISTER_COMPONENT(CapsuleCollider);

namespace {
std::string Text(const Vec3& v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}
// Code that passes a bad size keeps the old one; the line names the entity.
bool Refuse(const Component& c, const std::string& what) {
    Log::Error("\"" + c.GetEntity().Path() + "\": " + what);
    return false;
}
}  // namespace

void BoxCollider::SetSize(const Vec3& size) {
    // Written as a negated "greater than" so that NaN, which fails every comparison, is refused
    // together with zero and negative sizes.
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) {
        Refuse(*this, "box collider size must be positive, got " + Text(size));
        return;
    }
    size_ = size;
    ShapeChanged();
}

ShapeDesc BoxCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = Center();
    d.size = size_;
    return d;
}

void BoxCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("size", size_);
    // One bad component resets all three: a size of [2, 0, 3] is read as [1, 1, 1]. Writing skips
    // the check.
    if (f.Reading() && !(size_.x > 0 && size_.y > 0 && size_.z > 0)) {
        PathScope s(*f.Context(), "size");
        f.Context()->Error("size must be positive, got " + Text(size_));
        size_ = {1, 1, 1};
    }
}

void SphereCollider::SetRadius(float radius) {
    if (!(radius > 0)) {
        Refuse(*this, "sphere collider radius must be positive, got " + std::to_string(radius));
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

ShapeDesc SphereCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = Center();
    d.radius = radius_;
    return d;
}

void SphereCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("radius", radius_);
    if (f.Reading() && !(radius_ > 0)) {
        PathScope s(*f.Context(), "radius");
        f.Context()->Error("radius must be positive, got " + std::to_string(radius_));
        radius_ = 0.5f;
    }
}

void CapsuleCollider::SetRadius(float radius) {
    if (!(radius > 0)) {
        Refuse(*this, "capsule collider radius must be positive, got " + std::to_string(radius));
        return;
    }
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!(height > 0)) {
        Refuse(*this, "capsule collider height must be positive, got " + std::to_string(height));
        return;
    }
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Refuse(*this, "capsule collider direction must be 0, 1 or 2, got " + std::to_string(axis));
        return;
    }
    direction_ = axis;
    ShapeChanged();
}

// Radius and height go out as stored, even when the height is below twice the radius, such as
// radius 0.5 with height 0.8. Whoever builds the shape has to handle that case.
ShapeDesc CapsuleCollider::Describe() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = Center();
    d.radius = radius_;
    d.height = height_;
    d.direction = direction_;
    return d;
}

void CapsuleCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("radius", radius_)("height", height_)("direction", direction_);
    // Each field is checked on its own, so a bad one does not reset the others: radius -1, height
    // 3, direction 5 ends as radius 0.5, height 3, direction 1, with two errors reported.
    if (!f.Reading()) return;
    auto& c = *f.Context();
    if (!(radius_ > 0)) {
        PathScope s(c, "radius");
        c.Error("radius must be positive, got " + std::to_string(radius_));
        radius_ = 0.5f;
    }
    if (!(height_ > 0)) {
        PathScope s(c, "height");
        c.Error("height must be positive, got " + std::to_string(height_));
        height_ = 2.0f;
    }
    if (direction_ < 0 || direction_ > 2) {
        PathScope s(c, "direction");
        c.Error("direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(direction_));
        direction_ = 1;
    }
}

}  // namespace engine
