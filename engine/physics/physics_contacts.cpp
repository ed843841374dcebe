// Turning Bullet's contact manifolds into trigger and contact callbacks, and delivering them.
#include <algorithm>

#include "engine/core/entity.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using namespace detail;

// Finds the collider behind a Bullet object. Static objects and triggers stand for one collider,
// so childIndex matters just for a body, whose compound can hold several; there it must match the
// index RebuildBody stored. Null means the object has no slot or no solid collider has that index.
ColliderSlot* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
    ObjectSlot* s = SlotOf(o);
    if (!s) return nullptr;
    if (s->kind != ObjectKind::Body) return s->collider;
    for (auto* c : s->body->colliders)
        if (c->childIndex == childIndex && !c->trigger) return c;
    return nullptr;
}

// Collects this step's touching pairs into out, sorted by key with one entry per collider pair.
// One pair can be spread over several manifolds, so entries are first made for runs of equal keys
// and merged after sorting.
void PhysicsWorld::Impl::GatherPairs(PairList& out) {
    // Elements left from earlier steps are reused, their contact lists included.
    std::size_t used = 0, last = 0;
    auto take = [&](const PairKey& key) -> Pair& {
        if (used == out.size()) out.emplace_back();
        auto& [k, p] = out[used];
        k = key;
        p.entered = false;
        p.contacts.clear();
        p.order = static_cast<std::uint32_t>(used);
        last = used++;
        return p;
    };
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
            // Bullet keeps points that are still slightly apart; a trigger counts as touched only
            // once the shapes meet or overlap.
            if (trigger && pt.getDistance() > 0) continue;
            ColliderSlot* c0 = ColliderOf(m->getBody0(), pt.m_index0);
            ColliderSlot* c1 = ColliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || !LayersCollide(c0->layer, c1->layer)) continue;
            // The lower id comes first, so the key of a pair doesn't depend on the order in which
            // Bullet holds the two bodies.
            bool swap = c1->id < c0->id;
            ColliderSlot* a = swap ? c1 : c0;
            ColliderSlot* b = swap ? c0 : c1;
            PairKey key{a->id, b->id};
            // Points of one manifold share their pair; a pair met again in another manifold is
            // merged into its first entry below.
            Pair* p = used > 0 && out[last].first == key ? &out[last].second : nullptr;
            if (!p) {
                p = &take(key);
                p->trigger = trigger;
                p->ca.Reset(a->collider);
                p->cb.Reset(b->collider);
                p->ra.Reset(a->body ? a->body->rb : nullptr);
                p->rb.Reset(b->body ? b->body->rb : nullptr);
                // These are the speeds ApplyMoves saved before the step, so callbacks see the
                // impact and not the result of the solver.
                p->velocityA = BodyVelocity(a->body);
                p->velocityB = BodyVelocity(b->body);
            }
            if (trigger) continue;
            // Stored normals point toward collider a. When the ids swapped the sides, a is body 1
            // and the normal is turned round.
            Vec3 normal = FromBt(pt.m_normalWorldOnB);  // toward body 0
            p->contacts.push_back({(FromBt(pt.m_positionWorldOnA) + FromBt(pt.m_positionWorldOnB)) * 0.5f, swap ? -normal : normal,
                                   pt.getDistance()});
        }
    }
    out.resize(used);
    // The order number keeps equal keys in manifold order, which std::sort alone would not, so
    // merged contact lists come out the same for the same manifolds.
    std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
        return x.first < y.first || (x.first == y.first && x.second.order < y.second.order);
    });
    std::size_t w = 0;
    for (std::size_t r = 0; r < out.size(); ++r) {
        if (w > 0 && out[w - 1].first == out[r].first) {
            auto& into = out[w - 1].second.contacts;
            auto& from = out[r].second.contacts;
            into.insert(into.end(), from.begin(), from.end());
            continue;
        }
        if (w != r) std::swap(out[w], out[r]);
        ++w;
    }
    out.resize(w);
}

// Binary search, valid because GatherPairs leaves the list sorted and EndPairsOf keeps its order.
PhysicsWorld::Impl::Pair* PhysicsWorld::Impl::FindPair(const PairKey& key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key, [](const auto& e, const PairKey& k) { return e.first < k; });
    return it != pairs.end() && it->first == key ? &it->second : nullptr;
}

// Compares the last step's pairs with this step's and queues exits first, then enters, then stays.
// With old pairs P, Q and new pairs Q, R, all entered before, P exits, R enters and Q stays.
void PhysicsWorld::Impl::QueueStepEvents(PairList& now) {
    // Both lists are sorted: one walk finds the pairs that ended, began and went on.
    enters.clear();
    stays.clear();
    std::size_t i = 0, j = 0;
    while (i < pairs.size() || j < now.size()) {
        if (j == now.size() || (i < pairs.size() && pairs[i].first < now[j].first)) {
            if (pairs[i].second.entered) events.push_back({EventKind::Exit, pairs[i].first, std::move(pairs[i].second)});
            ++i;
        } else if (i == pairs.size() || now[j].first < pairs[i].first) {
            enters.push_back(now[j++].first);
        } else {
            Pair& old = pairs[i++].second;
            Pair& p = now[j].second;
            const PairKey& key = now[j++].first;
            if (old.trigger == p.trigger && old.entered) {
                p.entered = true;
                stays.push_back(key);
            } else {
                // The pair changed between trigger and solid, or its enter was not delivered: the
                // old state is closed if needed and the pair starts again.
                if (old.entered) events.push_back({EventKind::Exit, key, std::move(old)});
                enters.push_back(key);
            }
        }
    }
    // The new list must be in place before the events run, as ProcessEvents looks pairs up by key;
    // the old one goes back to the caller for reuse.
    pairs.swap(now);
    for (auto& k : enters) events.push_back({EventKind::Enter, k, {}});
    for (auto& k : stays) events.push_back({EventKind::Stay, k, {}});
}

// Drops the pairs of a removed or changed collider and queues their exits without contacts.
// Outside a dispatch they are delivered at once; inside one, the running loop in ProcessEvents
// picks them up.
void PhysicsWorld::Impl::EndPairsOf(std::uint64_t id) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < pairs.size(); ++r) {
        auto& [key, p] = pairs[r];
        if (key.a == id || key.b == id) {
            if (p.entered) {
                p.contacts.clear();
                events.push_back({EventKind::Exit, key, std::move(p)});
            }
            continue;
        }
        if (w != r) std::swap(pairs[w], pairs[r]);
        ++w;
    }
    pairs.resize(w);
    if (!dispatching && !tearingDown) ProcessEvents();
}

void PhysicsWorld::Impl::ProcessEvents() {
    if (dispatching) return;
    dispatching = true;
    // Callbacks may queue more events (exits of what they disable): they run in this same loop.
    while (nextEvent < events.size()) {
        // A callback may grow events and move its storage, so whatever is needed from this
        // reference is taken out before Deliver.
        Event& queued = events[nextEvent++];
        EventKind kind = queued.kind;
        if (kind == EventKind::Exit) {
            Pair gone = std::move(queued.exitState);
            Deliver(kind, gone);
            continue;
        }
        Pair* p = FindPair(queued.key);
        if (!p) continue;  // ended by a callback before its turn
        // Set before the callback, so that if the callback ends the pair its exit is still queued.
        if (kind == EventKind::Enter) p->entered = true;
        Deliver(kind, *p);
    }
    events.clear();
    nextEvent = 0;
    dispatching = false;
}

void PhysicsWorld::Impl::DeliverSide(EventKind kind, bool trigger, Collider& self, Rigidbody* selfBody, Collider& other,
                                     const Collision* collision) {
    // Components of the collider's entity, then of its body's entity; a snapshot, since callbacks
    // may add or remove components.
    targets.clear();
    auto collect = [&](Entity& e) {
        for (auto& c : e.Components())
            if (!c->IsDestroyRequested()) targets.emplace_back(c.get());
    };
    collect(self.GetEntity());
    if (selfBody && &selfBody->GetEntity() != &self.GetEntity()) collect(selfBody->GetEntity());
    // An earlier callback may destroy a later target or the other collider, so both are checked
    // again before each call.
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
    targets.clear();
}

void PhysicsWorld::Impl::Deliver(EventKind kind, const Pair& pair) {
    // Callbacks may change or end the pair: what the second side needs is taken first.
    Ref<Collider> ca = pair.ca, cb = pair.cb;
    Ref<Rigidbody> ra = pair.ra, rb = pair.rb;
    const bool trigger = pair.trigger;
    Collider* a = ca.Get();
    Collider* b = cb.Get();
    if (!a || !b) return;
    if (!trigger) {
        forA.collider = b;
        forA.rigidbody = rb.Get();
        forA.entity = &b->GetEntity();
        // Velocity of the other side as seen from this one: with A at 2 and B at -3 along an axis,
        // A gets -5 and B gets 5.
        forA.relativeVelocity = pair.velocityB - pair.velocityA;
        forB.collider = a;
        forB.rigidbody = ra.Get();
        forB.entity = &a->GetEntity();
        forB.relativeVelocity = pair.velocityA - pair.velocityB;
        forA.contacts.clear();
        forB.contacts.clear();
        for (auto& c : pair.contacts) {
            forA.contacts.push_back({c.point, c.normal, c.separation, a, b});
            forB.contacts.push_back({c.point, -c.normal, c.separation, b, a});
        }
    }
    DeliverSide(kind, trigger, *a, ra.Get(), *b, &forA);
    a = ca.Get();
    b = cb.Get();
    if (!a || !b) return;
    forB.rigidbody = ra.Get();
    DeliverSide(kind, trigger, *b, rb.Get(), *a, &forB);
}

}  // namespace engine
