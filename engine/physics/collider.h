#pragma once
// Colliders: the shape of an entity for physics. A collider belongs to the nearest rigid body on
// its entity or above it (one compound body); without one it is static. Triggers report entry and
// exit instead of pushing back. Bullet stays behind PhysicsWorld: nothing here names its types.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/mesh_data.h"
#include "engine/physics/physic_material.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderSlot;
}

// What the physics world builds a shape from; sizes are in the entity's local units.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };
    Kind kind = Kind::Box;
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};  // box: full size
    float radius = 0.5f, height = 2.0f;
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const MeshData> mesh;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    const Vec3& Center() const { return center_; }
    void SetCenter(const Vec3& center);
    const std::shared_ptr<const PhysicMaterial>& Material() const { return material_; }
    void SetMaterial(std::shared_ptr<const PhysicMaterial> material);

    // The rigid body this collider moves with, or null for a static collider (and while disabled).
    Rigidbody* AttachedRigidbody() const;
    // World axis-aligned box around the shape at the entity's current placement.
    Bounds GetBounds() const;

    virtual ShapeDesc Describe() const = 0;
    void Reflect(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Subclasses call this after changing their shape.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    detail::ColliderSlot* slot_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};
    std::shared_ptr<const PhysicMaterial> material_;
};

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  // points from the other collider toward this one
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A solid contact as seen from one side. Pointers are valid during the callback only.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, if any
    Entity* entity = nullptr;        // the other collider's entity
    Vec3 relativeVelocity{0, 0, 0};  // the other side's velocity minus this side's, before the step
    std::vector<ContactPoint> contacts;

    std::size_t ContactCount() const { return contacts.size(); }
    const ContactPoint& GetContact(std::size_t i) const { return contacts[i]; }
};

}  // namespace engine
