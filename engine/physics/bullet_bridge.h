#pragma once
// Internal to engine/physics: the Bullet objects behind the physics components. Nothing outside this
// folder includes it.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/physics/physic_material.h"

namespace engine {
class Collider;
class Rigidbody;
class ConfigurableJoint;
}  // namespace engine

namespace engine::detail {

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat{q.w(), q.x(), q.y(), q.z()}; }

struct BodySlot;
struct ColliderSlot;

enum class ObjectKind { Static, Trigger, Body };

// The user pointer of every Bullet collision object we create.
struct ObjectSlot {
    ObjectKind kind = ObjectKind::Static;
    ColliderSlot* collider = nullptr;  // Static and Trigger
    BodySlot* body = nullptr;          // Body, or the body a trigger moves with
    std::uint32_t layers = 0;          // layer bits of its colliders
    std::uint32_t collidesWith = 0;    // union of the collision matrix rows of those layers
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

// Watches its entity's transform: only colliders that moved are looked at before a step.
struct ColliderSlot : TransformObserver {
    void TransformChanged(Transform&) override {
        if (moveQueued || !moved) return;
        moveQueued = true;
        moved->push_back(this);
    }
    std::vector<ColliderSlot*>* moved = nullptr;  // the world's queue, while watching
    bool moveQueued = false;
    Collider* collider = nullptr;
    std::uint64_t id = 0;
    int layer = 0;
    bool trigger = false;
    BodySlot* body = nullptr;  // attached body
    const void* parent = nullptr;  // the entity's parent transform when attached: a change re-attaches
    int childIndex = -1;       // in the body's compound shape (solid attached colliders)
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
    ObjectSlot objectSlot;
    btTransform local = btTransform::getIdentity();  // relative to the body frame when attached
    Mat4 lastMatrix{0.0f};                          // entity placement last pushed (static)
    float volume = 0;
    btVector3 centerInBody{0, 0, 0};
    bool inWorld = false;
};

struct JointSlot {
    ConfigurableJoint* joint = nullptr;
    BodySlot* a = nullptr;
    BodySlot* b = nullptr;
    bool connected = false;  // was built to a body: once that body is gone the joint stays broken
    std::unique_ptr<btTypedConstraint> constraint;
};

struct BodySlot {
    Rigidbody* rb = nullptr;
    std::uint64_t id = 0;
    int depth = 0;
    const void* parent = nullptr;  // the entity's parent transform: a change re-sorts by depth
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    ObjectSlot objectSlot;
    std::vector<ColliderSlot*> colliders;  // attached, in registration order
    std::vector<JointSlot*> joints;
    Vec3 com{0, 0, 0};
    Mat4 lastMatrix{0.0f};
    bool hasMove = false, hasTurn = false;
    Vec3 movePosition{0, 0, 0};
    Quat moveRotation{1, 0, 0, 0};
    bool movedThisStep = false;
    Vec3 preVelocity{0, 0, 0};
    bool inWorld = false;
};

inline ObjectSlot* SlotOf(const btCollisionObject* o) { return o ? static_cast<ObjectSlot*>(o->getUserPointer()) : nullptr; }

// Placement of a body frame for an entity placement and centre of mass.
inline btTransform BodyFrame(const Vec3& pos, const Quat& rot, const Vec3& com) {
    return btTransform(ToBt(rot), ToBt(pos + rot * com));
}

}  // namespace engine::detail
