#pragma once
// Base class of everything attached to an entity. The world calls the lifecycle hooks:
// Awake (created, or first activated) -> OnEnable -> Start (before its first Update or FixedUpdate)
// -> FixedUpdate / Update / LateUpdate -> OnDisable -> OnDestroy.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Entity;
class Transform;
class Fields;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    Entity& GetEntity() const { return *entity_; }
    Transform& GetTransform() const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // Registered type name ("PlayerHandler"); "Component" for unregistered types.
    const std::string& TypeName() const;

    // Field reflection: one description of the fields serves loading, validation and inspection.
    virtual void Reflect(Fields& fields) {}

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Routines run while the component is active and enabled; disabling or destroying it stops them.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    // Named handler called by animation events and other by-name messages; false if unknown.
    virtual bool OnMessage(const std::string& name) { return false; }

private:
    friend class World;
    friend class Entity;
    friend struct ComponentEvents;
    friend struct EntityBuilder;
    Entity* entity_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool live_ = false;          // OnEnable called and OnDisable not yet
    int dispatchIndex_ = -1;     // slot in the world's update list while live
    std::vector<RoutineHandle> routines_;
};

// Entry points for engine layers that deliver callbacks (physics contacts, animation events).
struct ComponentEvents {
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerStay(Component& c, Collider& other) { c.OnTriggerStay(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    static void CollisionEnter(Component& c, const Collision& col) { c.OnCollisionEnter(col); }
    static void CollisionStay(Component& c, const Collision& col) { c.OnCollisionStay(col); }
    static void CollisionExit(Component& c, const Collision& col) { c.OnCollisionExit(col); }
    // Sends a named message to every live component of the entity; true if one handled it.
    static bool SendMessage(Entity& e, const std::string& name);
};

}  // namespace engine

#include "engine/core/entity.h"

namespace engine {
template <class T>
T* Component::GetComponent() const {
    return entity_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return entity_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return entity_->GetComponentInParent<T>();
}
}  // namespace engine
