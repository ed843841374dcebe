// Turning Bullet's contact manifolds into trigger and contact callbacks, and delivering them.
#include "engine/core/entity.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using namespace detail;

ColliderSlot* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    ObjectSlot* s = SlotOf(o);
    if (!s) return nullptr;
    if (s->kind != ObjectKind::Body) return s->collider;
    for (auto* c : s->body->colliders)
        if (c->childIndex == childIndex && !c->trigger) return c;
    return nullptr;
}

void PhysicsWorld::Impl::GatherPairs(std::map<PairKey, Pair>& out) {
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        ObjectSlot* s0 = SlotOf(m->getBody0());
        ObjectSlot* s1 = SlotOf(m->getBody1());
        if (!s0 || !s1) continue;
        bool trigger = s0->kind == ObjectKind::Trigger || s1->kind == ObjectKind::Trigger;
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (trigger && pt.getDistance() > 0) continue;
            ColliderSlot* c0 = ColliderOf(m->getBody0(), pt.m_index0);
            ColliderSlot* c1 = ColliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || !LayersCollide(c0->layer, c1->layer)) continue;
            bool swap = c1->id < c0->id;
            ColliderSlot* a = swap ? c1 : c0;
            ColliderSlot* b = swap ? c0 : c1;
            PairKey key{a->id, b->id};
            auto [it, fresh] = out.try_emplace(key);
            Pair& p = it->second;
            if (fresh) {
                p.trigger = trigger;
                p.ca.Reset(a->collider);
                p.cb.Reset(b->collider);
                p.ra.Reset(a->body ? a->body->rb : nullptr);
                p.rb.Reset(b->body ? b->body->rb : nullptr);
                p.velocityA = BodyVelocity(a->body);
                p.velocityB = BodyVelocity(b->body);
            }
            if (trigger) continue;
            Vec3 normal = FromBt(pt.m_normalWorldOnB);  // toward body 0
            p.contacts.push_back({(FromBt(pt.m_positionWorldOnA) + FromBt(pt.m_positionWorldOnB)) * 0.5f, swap ? -normal : normal,
                                  pt.getDistance()});
        }
    }
}

void PhysicsWorld::Impl::QueueStepEvents(std::map<PairKey, Pair>&& now) {
    for (auto& [key, old] : pairs) {
        auto it = now.find(key);
        if ((it == now.end() || it->second.trigger != old.trigger) && old.entered) events.push_back({EventKind::Exit, key, old});
    }
    std::vector<PairKey> enters, stays;
    for (auto& [key, p] : now) {
        auto it = pairs.find(key);
        if (it != pairs.end() && it->second.trigger == p.trigger && it->second.entered) {
            p.entered = true;
            stays.push_back(key);
        } else {
            enters.push_back(key);
        }
    }
    pairs = std::move(now);
    for (auto& k : enters) events.push_back({EventKind::Enter, k, {}});
    for (auto& k : stays) events.push_back({EventKind::Stay, k, {}});
}

void PhysicsWorld::Impl::EndPairsOf(std::uint64_t id) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.a == id || it->first.b == id) {
            if (it->second.entered) {
                it->second.contacts.clear();
                events.push_back({EventKind::Exit, it->first, std::move(it->second)});
            }
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    if (!dispatching && !tearingDown) ProcessEvents();
}

void PhysicsWorld::Impl::ProcessEvents() {
    if (dispatching) return;
    dispatching = true;
    while (!events.empty()) {
        Event ev = std::move(events.front());
        events.pop_front();
        if (ev.kind == EventKind::Exit) {
            Deliver(ev.kind, ev.exitState);
            continue;
        }
        auto it = pairs.find(ev.key);
        if (it == pairs.end()) continue;  // ended by a callback before its turn
        if (ev.kind == EventKind::Enter) it->second.entered = true;
        Pair copy = it->second;  // callbacks may change `pairs`
        Deliver(ev.kind, copy);
    }
    dispatching = false;
}

void PhysicsWorld::Impl::DeliverSide(EventKind kind, bool trigger, Collider& self, Rigidbody* selfBody, Collider& other,
                                     const Collision* collision) {
    // Components of the collider's entity, then of its body's entity; a snapshot, since callbacks
    // may add or remove components.
    std::vector<Ref<Component>> targets;
    auto collect = [&](Entity& e) {
        for (auto& c : e.Components())
            if (!c->IsDestroyRequested()) targets.emplace_back(c.get());
    };
    collect(self.GetEntity());
    if (selfBody && &selfBody->GetEntity() != &self.GetEntity()) collect(selfBody->GetEntity());
    Ref<Collider> otherRef(&other);
    for (auto& r : targets) {
        Component* c = r.Get();
        if (!c || !otherRef) continue;
        if (trigger) {
            if (kind == EventKind::Enter) ComponentEvents::TriggerEnter(*c, other);
            else if (kind == EventKind::Stay) ComponentEvents::TriggerStay(*c, other);
            else ComponentEvents::TriggerExit(*c, other);
        } else {
            if (kind == EventKind::Enter) ComponentEvents::CollisionEnter(*c, *collision);
            else if (kind == EventKind::Stay) ComponentEvents::CollisionStay(*c, *collision);
            else ComponentEvents::CollisionExit(*c, *collision);
        }
    }
}

void PhysicsWorld::Impl::Deliver(EventKind kind, Pair& p) {
    Collider* a = p.ca.Get();
    Collider* b = p.cb.Get();
    if (!a || !b) return;
    Collision forA, forB;
    if (!p.trigger) {
        forA.collider = b;
        forA.rigidbody = p.rb.Get();
        forA.entity = &b->GetEntity();
        forA.relativeVelocity = p.velocityB - p.velocityA;
        forB.collider = a;
        forB.rigidbody = p.ra.Get();
        forB.entity = &a->GetEntity();
        forB.relativeVelocity = p.velocityA - p.velocityB;
        for (auto& c : p.contacts) {
            forA.contacts.push_back({c.point, c.normal, c.separation, a, b});
            forB.contacts.push_back({c.point, -c.normal, c.separation, b, a});
        }
    }
    DeliverSide(kind, p.trigger, *a, p.ra.Get(), *b, &forA);
    a = p.ca.Get();
    b = p.cb.Get();
    if (!a || !b) return;
    forB.rigidbody = p.ra.Get();
    DeliverSide(kind, p.trigger, *b, p.rb.Get(), *a, &forB);
}

}  // namespace engine
