/*
 * Builds small physics scenes and records the callbacks they cause. Make places an entity, AddBox
 * and AddBody give it a shape and a body, and Steps then advances the world by fixed steps. A
 * Recorder added to an entity turns trigger and contact callbacks into text entries that tests
 * count, and can pass each one on to a hook.
 */
#pragma once
// Small scene builders and a callback recorder shared by the physics tests.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/entity.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/test_world.h"

namespace physics_test {

using namespace engine;

// Records every trigger and contact callback as "<Kind> <other entity name>".
class Recorder : public Component {
public:
    std::vector<std::string> log;
    // Overwritten by each new contact and not cleared on exit.
    Collision lastEnter;
    std::function<void(const std::string& kind, Collider& other)> onEvent;

    int Count(const std::string& entry) const {
        int n = 0;
        for (auto& l : log) n += l == entry;
        return n;
    }
    int CountKind(const std::string& kind) const {
        int n = 0;
        // Matches only at the start of an entry, and the added space keeps a shorter kind such as
        // "Trigger" from counting "TriggerEnter".
        for (auto& l : log) n += l.rfind(kind + " ", 0) == 0;
        return n;
    }

protected:
    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        lastEnter = c;
        Note("CollisionEnter", *c.collider);
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.collider); }

private:
    void Note(const std::string& kind, Collider& o) {
        log.push_back(kind + " " + o.GetEntity().Name());
        // Runs after the entry is logged, so a hook that calls Count already sees the event it is
        // handling.
        if (onEvent) onEvent(kind, o);
    }
};

// One frame of exactly one fixed step.
inline void Steps(test::TestWorld& w, int n = 1) {
    // Passing exactly the fixed step length keeps frames and physics steps one to one, so 50 calls
    // are one second.
    for (int i = 0; i < n; ++i) w->Step(0.02f);
}

// The position is relative to the parent when there is one, and in world space otherwise.
inline Entity* Make(World& w, const std::string& name, const Vec3& pos, Entity* parent = nullptr) {
    Entity* e = w.CreateEntity(name, parent);
    if (parent) e->GetTransform().SetLocalPosition(pos);
    else e->GetTransform().SetPosition(pos);
    return e;
}

inline BoxCollider* AddBox(Entity* e, const Vec3& size, bool trigger = false) {
    auto* b = e->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetIsTrigger(trigger);
    return b;
}

// Static because it has no Rigidbody.
inline Entity* StaticBox(World& w, const std::string& name, const Vec3& pos, const Vec3& size, bool trigger = false) {
    Entity* e = Make(w, name, pos);
    AddBox(e, size, trigger);
    return e;
}

inline Rigidbody* AddBody(Entity* e, float mass = 1, bool kinematic = false, bool gravity = true) {
    auto* rb = e->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetIsKinematic(kinematic);
    rb->SetUseGravity(gravity);
    return rb;
}

}  // namespace physics_test
