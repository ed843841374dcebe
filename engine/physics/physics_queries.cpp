// Raycasts and overlap tests of PhysicsWorld, and the engine::Physics shorthands.
#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using namespace detail;

namespace {
// Far enough for any level, near enough to keep the broadphase's ray arithmetic exact enough.
constexpr float MaxRayLength = 1e5f;

// Queries read the entities' layers as they are now, not as the last step saw them.
int LiveLayer(const ColliderSlot& c) { return c.collider->GetEntity().Layer(); }

// Coarse test on a whole Bullet object. A body passes when one of its solid colliders has a layer
// in the mask, so the collider actually hit must still go through QueryAccepts. A body's triggers
// are separate objects and are judged on their own.
bool ObjectMayAccept(const ObjectSlot& s, std::uint32_t mask, bool hitTriggers) {
    if (s.kind == ObjectKind::Trigger && !hitTriggers) return false;
    if (s.kind != ObjectKind::Body) return (mask >> LiveLayer(*s.collider)) & 1u;
    for (auto* c : s.body->colliders)
        if (!c->trigger && ((mask >> LiveLayer(*c)) & 1u)) return true;
    return false;
}

RaycastHit MakeHit(ColliderSlot& c, const btVector3& from, const btVector3& to, btScalar fraction, const btVector3& normal,
                   float length) {
    // fraction runs from 0 at from to 1 at to: 0.25 on a ray of length 40 gives a distance of 10.
    RaycastHit h;
    h.point = FromBt(from.lerp(to, fraction));
    h.normal = Math::Normalized(FromBt(normal));
    h.distance = fraction * length;
    h.collider = c.collider;
    h.rigidbody = c.body ? c.body->rb : nullptr;
    h.entity = &c.collider->GetEntity();
    return h;
}

// Collects ray hits. In nearest mode it keeps one hit and lowers m_closestHitFraction, which makes
// Bullet and BroadRay pass over farther hits; in all mode the fraction stays at 1 and hits gather
// unsorted.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(PhysicsWorld::Impl& i, std::uint32_t m, bool t, bool a, const btVector3& f, const btVector3& e, float len)
        : impl(i), mask(m), triggers(t), all(a), from(f), to(e), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* s = SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return s && ObjectMayAccept(*s, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a child of a compound Bullet reports the child index in m_triangleIndex; objects
        // that stand for a single collider don't need it, and ColliderOf ignores the index for
        // them.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* c = impl.ColliderOf(r.m_collisionObject, child);
        // Returning the unchanged fraction rejects the hit without shortening the ray.
        if (!c || !impl.QueryAccepts(*c, mask, triggers)) return m_closestHitFraction;
        // Some of Bullet's shape tests give the normal in the object's frame; it has to be turned
        // into world space.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h = MakeHit(*c, from, to, r.m_hitFraction, n, length);
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, h);
        return r.m_hitFraction;
    }

    PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers, all;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit> hits;
};

// The broadphase walk of a ray with exact answers for boxes and spheres (the bulk of a level), and
// Bullet's convex cast for the rest.
struct BroadRay : btBroadphaseRayCallback {
    // Fills in what the broadphase tree needs for its box tests: the inverse direction, its signs
    // and the ray's length. An axis with no movement gets a huge inverse in place of a division by
    // zero.
    BroadRay(const btVector3& f, const btVector3& t, RayCallback& c) : from(f), to(t), cb(c) {
        btVector3 dir = (t - f).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(t - f);
        fromT.setIdentity();
        fromT.setOrigin(f);
        toT.setIdentity();
        toT.setOrigin(t);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can lie nearer than a hit at the start of the ray.
        if (cb.m_closestHitFraction == 0) return false;
        auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(obj->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = obj->getCollisionShape();
        // Bodies carry a compound and so take the default path; the exact tests serve static
        // objects and triggers.
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: Box(*obj, static_cast<const btBoxShape&>(*shape)); break;
            case SPHERE_SHAPE_PROXYTYPE: Sphere(*obj, static_cast<const btSphereShape&>(*shape)); break;
            default: btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), cb);
        }
        return true;
    }

    void Report(const btCollisionObject& obj, btScalar t, const btVector3& normal) {
        // t is a fraction of the ray. Hits at or beyond the current limit are dropped, which in
        // all mode means a hit exactly at the ray's end.
        if (t >= cb.m_closestHitFraction) return;
        btCollisionWorld::LocalRayResult r(&obj, nullptr, normal, t);
        cb.addSingleResult(r, true);
    }

    // Slabs in the box's own frame; a ray starting inside does not hit, as with Bullet's shapes.
    void Box(const btCollisionObject& obj, const btBoxShape& box) {
        // Both ends go through the same rigid transform, so t in the box's frame is the same
        // fraction as on the world ray.
        const btTransform& x = obj.getWorldTransform();
        btVector3 o = x.invXform(from), d = x.invXform(to) - o;
        btVector3 h = box.getHalfExtentsWithMargin();
        btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            // Parallel to this pair of faces: the ray misses unless it runs between them, and
            // dividing by d would blow up.
            if (std::fabs(d[i]) < 1e-12f) {
                if (std::fabs(o[i]) > h[i]) return;
                continue;
            }
            btScalar t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
            if (t1 > t2) std::swap(t1, t2);
            // The latest entry and the earliest exit bound the stretch inside the box, and the
            // axis of the latest entry names the face hit. Half extent 1 at the origin, ray along
            // x from -5 to 5: t1 is 0.4 and t2 is 0.6, so the hit is at x = -1.
            if (t1 > enter) enter = t1, axis = i;
            exit = std::min(exit, t2);
        }
        // A negative enter means the ray starts inside the box or the box lies behind it.
        if (axis < 0 || enter > exit || enter < 0 || enter > 1) return;
        btVector3 n(0, 0, 0);
        // The face hit looks against the ray along that axis.
        n[axis] = d[axis] > 0 ? -1 : 1;
        Report(obj, enter, x.getBasis() * n);
    }

    void Sphere(const btCollisionObject& obj, const btSphereShape& sphere) {
        btVector3 c = obj.getWorldTransform().getOrigin();
        btVector3 d = to - from, m = from - c;
        btScalar r = sphere.getRadius();
        // Solves a t² + 2 b t + k = 0 for the smaller root. Radius 1 at the origin, ray along x
        // from -5 to 5: a = 100, b = -50, k = 24 and disc = 100, so t = 0.4.
        btScalar a = d.length2(), b = m.dot(d), k = m.length2() - r * r;
        if (k < 0 || a == 0) return;  // starts inside
        btScalar disc = b * b - a * k;
        if (disc < 0) return;
        btScalar t = (-b - std::sqrt(disc)) / a;
        if (t < 0 || t > 1) return;
        Report(obj, t, (from + d * t - c).normalized());
    }

    btVector3 from, to;
    btTransform fromT, toT;
    RayCallback& cb;
};

// Collects the colliders touching a probe shape. One collider can yield many contact points, so a
// slot already found is not added again.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(PhysicsWorld::Impl& i, const btCollisionObject* q, std::uint32_t m, bool t) : impl(i), query(q), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* s = SlotOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return s && ObjectMayAccept(*s, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand over the two objects in either order, so the side that is not the probe
        // is looked up, with its own child index.
        bool queryFirst = w0->getCollisionObject() == query;
        const btCollisionObject* other = queryFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderSlot* c = impl.ColliderOf(other, queryFirst ? index1 : index0);
        if (c && impl.QueryAccepts(*c, mask, triggers) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }

    PhysicsWorld::Impl& impl;
    const btCollisionObject* query;
    std::uint32_t mask;
    bool triggers;
    std::vector<ColliderSlot*> found;
};

std::vector<Collider*> Overlap(PhysicsWorld::Impl& impl, btCollisionShape& shape, const btTransform& where, std::uint32_t mask,
                               bool triggers) {
    // The probe lives for this call and is not added to the world.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(where);
    OverlapCallback cb(impl, &probe, mask, triggers);
    impl.world->contactTest(&probe, cb);
    // Ids rise in registration order, so the result doesn't depend on the order of the broadphase
    // walk.
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    std::vector<Collider*> out;
    for (auto* c : cb.found) out.push_back(c->collider);
    return out;
}
}  // namespace

bool PhysicsWorld::Impl::HitTriggers(QueryTriggerInteraction q) const {
    if (q == QueryTriggerInteraction::UseGlobal) return queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
}

// Final test for one collider. Layer 3 passes a mask with bit 3 set, such as 8.
bool PhysicsWorld::Impl::QueryAccepts(const ColliderSlot& c, std::uint32_t mask, bool hitTriggers) const {
    if (c.trigger && !hitTriggers) return false;
    return (mask >> LiveLayer(c)) & 1u;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance, std::uint32_t mask,
                           QueryTriggerInteraction q) {
    Impl& i = *impl_;
    i.EnsureSettings();
    // An infinite maxDistance becomes MaxRayLength, so the end point stays finite.
    float len = std::min(maxDistance, MaxRayLength);
    Vec3 dir = Math::Normalized(direction);
    // Written as a negation so that NaN is refused along with zero and negative lengths.
    if (!(len > 0) || glm::length(dir) == 0) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    RayCallback cb(i, mask, i.HitTriggers(q), false, from, to, len);
    // The broadphase is walked directly with BroadRay in place of the world's rayTest, so boxes
    // and spheres get the exact tests.
    BroadRay walk(from, to, cb);
    i.broadphase->rayTest(from, to, walk);
    if (cb.hits.empty()) return false;
    if (hit) *hit = cb.hits[0];
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask,
                                                 QueryTriggerInteraction q) {
    Impl& i = *impl_;
    i.EnsureSettings();
    float len = std::min(maxDistance, MaxRayLength);
    Vec3 dir = Math::Normalized(direction);
    if (!(len > 0) || glm::length(dir) == 0) return {};
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * len);
    RayCallback cb(i, mask, i.HitTriggers(q), true, from, to, len);
    BroadRay walk(from, to, cb);
    i.broadphase->rayTest(from, to, walk);
    // Hits arrive in the order of the broadphase walk. Equal distances keep that order, as the
    // sort is stable.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    return cb.hits;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::uint32_t mask, QueryTriggerInteraction q) {
    Impl& i = *impl_;
    i.EnsureSettings();
    if (!(radius > 0)) return {};
    btSphereShape shape(radius);
    return Overlap(i, shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), mask, i.HitTriggers(q));
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                                std::uint32_t mask, QueryTriggerInteraction q) {
    Impl& i = *impl_;
    i.EnsureSettings();
    if (!(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0)) return {};
    btBoxShape shape(ToBt(halfExtents));
    // btTransform expects a unit rotation, so the caller's orientation is normalized first.
    return Overlap(i, shape, btTransform(ToBt(glm::normalize(orientation)), ToBt(center)), mask, i.HitTriggers(q));
}

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
             QueryTriggerInteraction q) {
    auto* p = PhysicsWorld::Current();
    return p && p->Raycast(origin, direction, &hit, maxDistance, layerMask, q);
}

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction q) {
    auto* p = PhysicsWorld::Current();
    return p && p->Raycast(origin, direction, nullptr, maxDistance, layerMask, q);
}

std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                                   QueryTriggerInteraction q) {
    auto* p = PhysicsWorld::Current();
    return p ? p->RaycastAll(origin, direction, maxDistance, layerMask, q) : std::vector<RaycastHit>{};
}

std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask, QueryTriggerInteraction q) {
    auto* p = PhysicsWorld::Current();
    return p ? p->OverlapSphere(center, radius, layerMask, q) : std::vector<Collider*>{};
}

std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation, std::uint32_t layerMask,
                                  QueryTriggerInteraction q) {
    auto* p = PhysicsWorld::Current();
    return p ? p->OverlapBox(center, halfExtents, orientation, layerMask, q) : std::vector<Collider*>{};
}

Vec3 Gravity() {
    auto* p = PhysicsWorld::Current();
    // Without a current world this gives the same default as PhysicsSettings.
    return p ? p->Gravity() : Vec3{0, -9.81f, 0};
}

void SetGravity(const Vec3& g) {
    // Has no effect without a current world; the value isn't kept for a later one.
    if (auto* p = PhysicsWorld::Current()) p->SetGravity(g);
}

bool QueriesHitTriggers() {
    auto* p = PhysicsWorld::Current();
    return p ? p->QueriesHitTriggers() : true;
}

void SetQueriesHitTriggers(bool hit) {
    if (auto* p = PhysicsWorld::Current()) p->SetQueriesHitTriggers(hit);
}

void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (auto* p = PhysicsWorld::Current()) p->IgnoreLayerCollision(a, b, ignore);
}

bool GetIgnoreLayerCollision(int a, int b) {
    auto* p = PhysicsWorld::Current();
    return p && p->GetIgnoreLayerCollision(a, b);
}

void SyncTransforms() {
    if (auto* p = PhysicsWorld::Current()) p->SyncTransforms();
}

}  // namespace Physics

}  // namespace engine
