#include "engine/core/entity.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

Entity::Entity(std::string name) : name_(std::move(name)) {}

Entity::~Entity() {
    // Children first, then our components; every Ref to them reads null from here on.
    transform_.children_.clear();
    components_.clear();
}

void Entity::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer " + std::to_string(layer) + " is out of range 0..31 on \"" + name_ + "\"");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    transform_.NotifyObservers(false);  // culling and collision filters follow the layer
}

void Entity::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (auto& c : transform_.children_) c->SetLayerRecursively(layer);
}

Scene* Entity::GetScene() const {
    const Transform* t = &transform_;
    while (t->Parent()) t = t->Parent();
    return t->GetEntity().rootScene_;
}

std::string Entity::Path() const {
    std::string p = name_;
    for (const Transform* t = transform_.Parent(); t; t = t->Parent()) p = t->GetEntity().name_ + "/" + p;
    return p;
}

void Entity::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.Parent();
    bool parentActive = parent ? parent->GetEntity().activeInHierarchy_ : (GetScene() != nullptr);
    RefreshActive(parentActive);
}

void Entity::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && GetScene() != nullptr;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        World* world = World::Current();
        if (world) {
            // Index loops: hooks may add components or children while we walk.
            for (std::size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                if (now) world->ActivateComponent(*c);
                else world->DeactivateComponent(*c);
                if (activeInHierarchy_ != now) return;  // a hook flipped us back; that call handled the rest
            }
        }
    }
    for (std::size_t i = 0; i < transform_.children_.size();) {
        Entity* child = transform_.children_[i].get();
        child->RefreshActive(activeInHierarchy_);
        // A hook may have moved the child away; its next sibling then sits at this index.
        if (i < transform_.children_.size() && transform_.children_[i].get() == child) ++i;
    }
}

Component* Entity::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->entity_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_) {
        if (World* world = World::Current()) world->ActivateComponent(*c);
    }
    return c;
}

}  // namespace engine
