#pragma once
// Renderers: what draws a mesh with an array of materials (one per sub-mesh). Every renderer exists
// as data in headless runs too, including its visibility to the cameras, so logic built on it
// behaves the same with and without a window.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/primitives.h"

namespace engine {

class Renderer : public Component {
public:
    void Reflect(Fields& f) override;  // "materials", "castShadows", "receiveShadows"

    // Shared materials: changing one changes every renderer that uses it.
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> SharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // Per-renderer materials: the first call copies each shared material into an instance of this
    // renderer; later calls return the same instances.
    const std::vector<std::shared_ptr<Material>>& Materials();
    std::shared_ptr<Material> GetMaterial();  // first instance, null without materials

    bool castShadows = true;
    bool receiveShadows = true;

    // Inside the view of at least one enabled camera (frustum and layer cull distance) in the last
    // rendered frame. The events fire when that changes.
    bool IsVisible() const { return visible_; }
    Event<> becameVisible;
    Event<> becameInvisible;

    // What the renderer draws: a mesh in its own space and the matrix to world space.
    virtual std::shared_ptr<const Mesh> DrawMesh() const = 0;
    virtual Mat4 DrawMatrix() const;
    virtual Bounds WorldBounds() const;
    // Brings the drawn mesh up to date before it is drawn (deformation, text layout); once a frame.
    virtual void PrepareDraw() {}

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    friend class FramePlanner;
    void SetVisible(bool visible);
    long long preparedFrame_ = -1;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;
    bool visible_ = false;
    int registryIndex_ = -1;
};

class MeshRenderer : public Renderer {
public:
    void Reflect(Fields& f) override;  // "mesh" (primitive kind) and the renderer's fields
    void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }
    void SetMesh(PrimitiveType type);
    std::shared_ptr<const Mesh> DrawMesh() const override { return mesh_; }

private:
    PrimitiveType primitive_ = PrimitiveType::None;
    std::shared_ptr<const Mesh> mesh_;
};

}  // namespace engine
