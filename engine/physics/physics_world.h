#pragma once
// The physics system of a world: owns the Bullet world, keeps it in step with the entities' physics
// components, steps it at the fixed rate and delivers trigger and contact callbacks afterwards.
//
// Each fixed step: colliders and bodies whose transforms were moved are pushed in (moved transforms
// of dynamic bodies teleport them), pending MovePosition / MoveRotation are applied, Bullet steps,
// dynamic bodies write their placement back (parents before children), and the pairs that began,
// continued or ended are delivered — exits first, then entries, then stays — to the components of
// each collider's entity and of its rigid body's entity (switched-off components hear them too, so
// that a callback can switch its component on). A collider that is disabled, deactivated
// or destroyed while touching something delivers its exits at once. Callbacks may create, move,
// disable or destroy objects.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/physics/physics.h"

namespace engine {

class Collider;
class Rigidbody;
class ConfigurableJoint;

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    static PhysicsWorld* Current();  // of World::Current(); null without a world

    void FixedStep(float dt) override;
    int Order() const override { return -100; }

    Vec3 Gravity() const;
    void SetGravity(const Vec3& g);
    bool QueriesHitTriggers() const;
    void SetQueriesHitTriggers(bool hit);
    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;

    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance, std::uint32_t mask,
                 QueryTriggerInteraction q);
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask,
                                       QueryTriggerInteraction q);
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t mask, QueryTriggerInteraction q);
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                      std::uint32_t mask, QueryTriggerInteraction q);
    void SyncTransforms();

    std::size_t ColliderCount() const;
    std::size_t BodyCount() const;

    // Used by the physics components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void ColliderChanged(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    // Mass, kinematic, gravity, constraints, drag; `reshaped` when the centre of mass moved.
    void BodyChanged(Rigidbody& rb, bool reshaped = false);
    void Register(ConfigurableJoint& j);
    void Unregister(ConfigurableJoint& j);

    struct Impl;
    Impl& GetImpl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
