/*
 * Destroys a scene's roots where Entity is complete, and lists them as non-owning pointers.
 */
#include "engine/core/scene.h"

#include "engine/core/entity.h"

namespace engine {

Scene::~Scene() = default;

std::vector<Entity*> Scene::RootEntities() const {
    std::vector<Entity*> v;
    v.reserve(roots_.size());
    for (auto& r : roots_) v.push_back(r.get());
    return v;
}

}  // namespace engine
