/*
 * Merges compatible meshes under one root in a single pass. The first LateUpdate walks the
 * renderers below the root, drops those that fail Batchable or IsStatic, and groups the rest by
 * material, shadow flags and layer. A group of two or more is baked into one new mesh on a child
 * entity, and its source renderers are switched off.
 */
#include "game/core/scenery/static_batching.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "game/level/coloring.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StaticBatching);

namespace {
// Only renderers, colliders and colouring leave an object where it was authored; anything else
// (a body, an animator, a mover, a floater) may move it.
bool StaysPut(const engine::Entity& e) {
    // One component of another type disqualifies the entity, so a new kind that never moves its
    // object must be listed here to keep its props batched.
    for (const auto& c : e.Components())
        if (!dynamic_cast<const engine::Renderer*>(c.get()) && !dynamic_cast<const engine::Collider*>(c.get()) &&
            !dynamic_cast<const Coloring*>(c.get()))
            return false;
    return true;
}

bool IsStatic(const engine::Entity& e, const engine::Entity& root) {
    // Climbs from the prop and stops before the root, whose own components, this one among them,
    // are not tested.
    for (const engine::Transform* t = &e.GetTransform(); t && &t->GetEntity() != &root; t = t->Parent())
        if (!StaysPut(t->GetEntity())) return false;
    return true;
}

// Plain meshes only: skinned, deformed, coloured or multi-material meshes keep their own renderer.
bool Batchable(engine::Renderer& r) {
    // typeid demands the exact class, so a renderer derived from MeshRenderer is left alone.
    if (typeid(r) != typeid(engine::MeshRenderer) || !r.IsActiveAndEnabled()) return false;
    if (r.SharedMaterials().size() != 1 || !r.SharedMaterial()) return false;
    auto mesh = r.DrawMesh();
    return mesh && mesh->SubMeshCount() == 1 && mesh->colors.empty() && mesh->blendShapes.empty() &&
           mesh->boneWeights.empty() && !mesh->indices.empty();
}
}  // namespace

void StaticBatching::LateUpdate() {
    if (_done) return;
    _done = true;
    using Key = std::tuple<const engine::Material*, bool, bool, int>;
    struct Batch {
        std::shared_ptr<engine::Material> material;
        bool cast = true, receive = true;
        int layer = 0;
        std::vector<engine::Renderer*> sources;
    };
    std::map<Key, Batch> batches;
    engine::Entity& root = GetEntity();
    for (engine::Renderer* r : root.GetComponentsInChildren<engine::Renderer>()) {
        if (!Batchable(*r) || !IsStatic(r->GetEntity(), root)) continue;
        auto material = r->SharedMaterial();
        // Materials compare by address: two that look alike but are separate objects give separate
        // batches.
        Batch& b = batches[{material.get(), r->castShadows, r->receiveShadows, r->GetEntity().Layer()}];
        b.material = material;
        b.cast = r->castShadows;
        b.receive = r->receiveShadows;
        b.layer = r->GetEntity().Layer();
        b.sources.push_back(r);
    }
    const engine::Mat4 toRoot = root.GetTransform().WorldToLocal();
    for (auto& [key, b] : batches) {
        if (b.sources.size() < 2) continue;  // nothing to gain
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->name = "Static batch";
        for (engine::Renderer* r : b.sources) {
            // DrawMatrix takes the vertices to the world and toRoot brings them into root space,
            // so the batch follows when the root moves.
            engine::AppendMesh(*mesh, *r->DrawMesh(), toRoot * r->DrawMatrix());
            r->SetEnabled(false);
        }
        engine::Entity* holder = engine::World::Get().CreateEntity("Static Batch " + std::to_string(_batches), &root);
        holder->SetLayer(b.layer);
        auto* renderer = holder->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(mesh);
        renderer->SetSharedMaterial(b.material);
        renderer->castShadows = b.cast;
        renderer->receiveShadows = b.receive;
        ++_batches;
    }
}

}  // namespace game
