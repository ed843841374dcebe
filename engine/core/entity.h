/*
 * Owns its components directly and its child entities through its transform, so a destroyed entity
 * takes its subtree along. The own active flag records what was asked for, while
 * activeInHierarchy_ caches the outcome for the whole chain of ancestors and is refreshed by
 * RefreshActive. Component lookups scan components_ in the order of adding, and searches below an
 * entity go through VisitDepthFirst, whose callback decides whether the walk goes on.
 */
#pragma once
// An entity of a scene: name, tag, layer, own active flag, transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

// Only declared here because component.h needs Entity in turn; it is included below the class,
// ahead of the template bodies that need the full type.
class Component;
class Scene;

class Entity : public Object {
public:
    explicit Entity(std::string name = "Entity");
    ~Entity() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    // A value out of range is logged and leaves the layer unchanged.
    void SetLayer(int layer);  // 0..31
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Under an inactive parent this changes the own flag alone; ActiveInHierarchy stays false
    // until the parent becomes active and its refresh reaches this entity.
    void SetActive(bool active);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    // Walks up to the root on each call, so the cost grows with depth; null while the root is in
    // no scene.
    Scene* GetScene() const;
    // "Root/Child/This".
    std::string Path() const;

    // Components. AddComponent on an active entity runs Awake and OnEnable at once.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        // T cannot be deduced from the argument, so this picks the non-template overload, which
        // takes ownership and returns the same object; that makes the cast back valid.
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> v;
        GetComponents(v);
        return v;
    }
    // Depth first, this entity included; inactive entities only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;  // this entity, then its ancestors
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    friend class Component;
    friend struct EntityBuilder;
    void RefreshActive(bool parentActive);  // recomputes activeInHierarchy for the subtree
    template <class F>
    bool VisitDepthFirst(bool includeInactive, F&& f) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when placed in a loaded scene
    bool awakened_ = false;
    Scene* rootScene_ = nullptr;      // for roots; children ask their root
    // Members are destroyed in reverse order, which would take the components before the children;
    // ~Entity clears both by hand to get the opposite order.
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

// Matches by dynamic_cast, so asking for a base class or interface works too. A component whose
// destruction was requested is skipped even though it is still in the list.
template <class T>
T* Entity::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
    return nullptr;
}

// Appends without clearing `out`; GetComponentsInChildren relies on this to gather a whole subtree
// in one vector.
template <class T>
void Entity::GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
}

// False means that `f` ended the walk, and it is passed up through each level. A skipped inactive
// entity returns true, so with children A (inactive) and B (active), A's subtree is left out and B
// is still visited.
template <class F>
bool Entity::VisitDepthFirst(bool includeInactive, F&& f) const {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!f(*this)) return false;
    for (auto& child : transform_.children_)
        if (!child->VisitDepthFirst(includeInactive, f)) return false;
    return true;
}

// In a tree not yet placed in a scene activeInHierarchy_ is still false, so the default finds
// nothing there, not even on this entity.
template <class T>
T* Entity::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    VisitDepthFirst(includeInactive, [&](const Entity& e) {
        found = e.GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> Entity::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> v;
    VisitDepthFirst(includeInactive, [&](const Entity& e) {
        e.GetComponents(v);
        return true;
    });
    return v;
}

// Unlike the searches downwards, this does not look at active flags, so a component on an inactive
// ancestor is found.
template <class T>
T* Entity::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (T* c = t->GetEntity().GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
