#pragma once
// Base class of everything attached to an entity. The world calls the lifecycle hooks:
// Awake (created, or first activated) -> OnEnable -> Start (before its first Update or FixedUpdate)
// -> FixedUpdate / Update / LateUpdate -> OnDisable -> OnDestroy.
//
// Subscriptions end with the component: one made in OnEnable ends when it is disabled, one made
// anywhere else (Awake, Start, later) ends when it is destroyed.
//
//   void OnEnable() override { Listen(GameEvents::OnBeamStart, &GamePlayLogic::OnBeamStart); }
//   void Start() override { Listen(Saves::ValueRateUs().OnChanged, &GameSettingsManager::ApplyRateUs); }
//   // no OnDisable/OnDestroy bookkeeping: the engine ends both
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Entity;
class Transform;
class Fields;
class ContentCheck;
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

    // True once the world has begun tearing it down (its OnDisable/OnDestroy are running or done).
    bool Destroying() const { return destroying_; }

protected:
    // Subscribes `method` of this component (or `fn`) to `event` until the component is disabled
    // (when called inside OnEnable) or destroyed (anywhere else).
    template <class... Args, class T, class... Params>
    void Listen(Event<Args...>& event, void (T::*method)(Params...)) {
        ScopeForNewSubscription().Add(event.Listen(ListenerOf<T>(), method));
    }
    template <class... Args, class F>
    void Listen(Event<Args...>& event, F&& fn) {
        ScopeForNewSubscription().Add(event.Listen(std::function<void(Args...)>(std::forward<F>(fn))));
    }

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
    // Called once the template or scene holding this component has been built and its references
    // resolved, before anything runs: reports what one field alone cannot show (a name that no
    // handler of the target answers). See engine/core/handlers.h.
    virtual void CheckContent(ContentCheck& check) const {}

private:
    template <class T>
    T* ListenerOf() {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(this);
        else return dynamic_cast<T*>(this);
    }
    Subscriptions& ScopeForNewSubscription() { return enabling_ ? whileEnabled_ : whileAlive_; }

    friend class World;
    friend class Entity;
    friend struct ComponentEvents;
    friend struct EntityBuilder;
    Entity* entity_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool live_ = false;          // OnEnable called and OnDisable not yet
    bool enabling_ = false;      // inside OnEnable
    bool destroying_ = false;
    int dispatchIndex_ = -1;     // slot in the world's update list while live
    std::vector<RoutineHandle> routines_;
    Subscriptions whileEnabled_;  // made in OnEnable, ended after OnDisable
    Subscriptions whileAlive_;    // made elsewhere, ended after OnDestroy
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
    // What the template builder runs on each component it built (see Component::CheckContent).
    static void CheckContent(const Component& c, ContentCheck& check) { c.CheckContent(check); }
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
