#pragma once
// Box, sphere and capsule colliders ("BoxCollider", "SphereCollider", "CapsuleCollider").
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    const Vec3& Size() const { return size_; }
    void SetSize(const Vec3& size);  // every component > 0
    ShapeDesc Describe() const override;
    void Reflect(Fields& f) override;

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);  // > 0
    ShapeDesc Describe() const override;
    void Reflect(Fields& f) override;

private:
    float radius_ = 0.5f;
};

// Height includes both caps; a height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void SetDirection(int axis);
    ShapeDesc Describe() const override;
    void Reflect(Fields& f) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
