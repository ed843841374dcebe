#pragma once
// Internal to engine/physics: the state of PhysicsWorld. Split from physics_world.h so that only
// this folder sees Bullet.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Entity;

struct PhysicsWorld::Impl {
    // A touching pair of colliders, keyed by their ids (lower first: side A).
    struct PairKey {
        std::uint64_t a = 0, b = 0;
        auto operator<=>(const PairKey&) const = default;
    };
    struct RawContact {
        Vec3 point;
        Vec3 normal;  // toward side A
        float separation;
    };
    struct Pair {
        bool trigger = false;
        bool entered = false;
        Ref<Collider> ca, cb;
        Ref<Rigidbody> ra, rb;
        Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
        std::vector<RawContact> contacts;
        std::uint32_t order = 0;  // gathering order within a step
    };
    // Touching pairs sorted by key; two lists swap roles every step, so their storage is reused.
    using PairList = std::vector<std::pair<PairKey, Pair>>;
    enum class EventKind { Enter, Stay, Exit };
    struct Event {
        EventKind kind;
        PairKey key;
        Pair exitState;  // Exit only: the pair is gone from `pairs`
    };

    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    // Settings.
    void EnsureSettings();
    void RefreshAllFilters();
    bool LayersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }
    bool PairAllowed(const detail::ObjectSlot& a, const detail::ObjectSlot& b) const;

    // Structure.
    detail::BodySlot* FindBody(const Collider& c) const;
    void Attach(detail::ColliderSlot& s);
    void Detach(detail::ColliderSlot& s);
    bool BuildShape(detail::ColliderSlot& s, const Vec3& scale, bool forceConvex);
    void BuildStatic(detail::ColliderSlot& s);
    void RemoveOwnObject(detail::ColliderSlot& s);
    void AddOwnObject(detail::ColliderSlot& s);
    void WakeAround(const btCollisionObject& o);  // sleeping bodies near it
    void RebuildBody(detail::BodySlot& b);
    void RefreshBody(detail::BodySlot& b);  // parameters and filters, same shape
    void ApplyBodyParams(detail::BodySlot& b);
    void UpdateBodyFilter(detail::BodySlot& b);
    void PlaceAttachedTriggers(detail::BodySlot& b);
    void InsertBodySorted(detail::BodySlot* b);
    void BuildJoint(detail::JointSlot& j);
    void DropJoint(detail::JointSlot& j);
    void RebuildJointsOf(detail::BodySlot& b);
    Vec3 BodyVelocity(const detail::BodySlot* b) const;

    // Stepping.
    void SyncPlacements();  // layers, moved transforms, pending joints
    void ApplyMoves(float dt);
    void WriteBack(float dt);
    void GatherPairs(PairList& out);
    void QueueStepEvents(PairList& now);  // now becomes `pairs`; the old pairs are left in `now`
    Pair* FindPair(const PairKey& key);
    void EndPairsOf(std::uint64_t colliderId);
    void ProcessEvents();
    void Deliver(EventKind kind, const Pair& p);
    void DeliverSide(EventKind kind, bool trigger, Collider& self, Rigidbody* selfBody, Collider& other,
                     const Collision* collision);

    detail::ColliderSlot* ColliderOf(const btCollisionObject* o, int childIndex) const;
    bool QueryAccepts(const detail::ColliderSlot& c, std::uint32_t mask, bool hitTriggers) const;
    bool HitTriggers(QueryTriggerInteraction q) const;

    PhysicsWorld& owner;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    bool settingsLoaded = false;
    std::uint32_t matrix[32];
    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;

    std::uint64_t nextId = 0;
    std::vector<std::unique_ptr<detail::ColliderSlot>> colliders;  // registration order
    std::vector<std::unique_ptr<detail::BodySlot>> bodySlots;      // registration order
    std::vector<detail::BodySlot*> bodies;                         // parents before children
    std::vector<std::unique_ptr<detail::JointSlot>> joints;
    std::vector<detail::ColliderSlot*> movedColliders;  // since the last sync, in any order
    std::vector<detail::ColliderSlot*> syncing;         // reused by SyncPlacements
    std::vector<detail::BodySlot*> reparented;          // reused by SyncPlacements

    PairList pairs, gathered;
    std::vector<PairKey> enters, stays;
    std::vector<Event> events;  // queued from `nextEvent` on
    std::size_t nextEvent = 0;
    // Reused while delivering (deliveries never nest: callbacks only queue).
    Collision forA, forB;
    std::vector<Ref<Component>> targets;
    bool dispatching = false;
    bool tearingDown = false;
};

}  // namespace engine
