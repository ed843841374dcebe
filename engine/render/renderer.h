#pragma once
// Renderers: what draws a mesh with an array of materials (one per sub-mesh). Every renderer exists
// as data in headless runs too, including its visibility to the cameras, so logic built on it
// behaves the same with and without a window.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/primitives.h"

namespace engine {

class Renderer;
class RenderSystem;

// A renderer's visibility event: its first listener makes the renderer's visibility worked out
// every frame (nobody watching, it is not).
class VisibilityEvent : public Event<> {
public:
    explicit VisibilityEvent(Renderer& owner) : owner_(owner) {}
    template <class... A>
    decltype(auto) Subscribe(A&&... a) {
        Watch();
        return Event<>::Subscribe(std::forward<A>(a)...);
    }

private:
    void Watch();
    Renderer& owner_;
};

class Renderer : public Component, private TransformObserver {
public:
    Renderer() : becameVisible(*this), becameInvisible(*this) {}
    ~Renderer() override;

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
    // frame. The events fire when that changes. Visibility is worked out only for renderers that
    // are watched (an event has a listener, or IsVisible was asked); the first question about a
    // renderer nobody watched is answered on the spot against the last frame's cameras.
    bool IsVisible() const;
    VisibilityEvent becameVisible;
    VisibilityEvent becameInvisible;

    // What the renderer draws: a mesh in its own space and the matrix to world space.
    virtual std::shared_ptr<const Mesh> DrawMesh() const = 0;
    virtual Mat4 DrawMatrix() const;
    virtual Bounds WorldBounds() const;
    // WorldBounds(), kept between changes of the transform for renderers that CachesBounds().
    const Bounds& CullingBounds();
    // Brings the drawn mesh up to date before it is drawn (deformation, text layout); once a frame.
    virtual void PrepareDraw() {}
    // The deformation the GPU applies to DrawMesh() (set by PrepareDraw), or null for none.
    virtual const SkinPose* DrawSkin() const { return nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Whether WorldBounds() changes only with the transform and BoundsChanged(), so that it can be
    // cached; renderers whose bounds follow bones or layouts answer false and are measured afresh.
    virtual bool CachesBounds() const { return false; }
    // For renderers that cache: what the bounds are made of changed (a new mesh).
    void BoundsChanged();

private:
    friend class RenderSystem;
    friend class FramePlanner;
    friend class VisibilityGrid;
    friend class VisibilityEvent;
    void TransformChanged(Transform& t) override;
    void SetVisible(bool visible);
    void Watch();
    long long preparedFrame_ = -1;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> instanced_;
    bool visible_ = false;
    bool watched_ = false;
    int registryIndex_ = -1;
    RenderSystem* system_ = nullptr;  // while registered
    // Culling state kept by the render system.
    Bounds bounds_;
    bool boundsValid_ = false;
    bool moveQueued_ = false;
    int watchIndex_ = -1;
    int gridCell_ = -1, gridSlot_ = -1;
    std::uint64_t gatherStamp_ = 0;
};

class MeshRenderer : public Renderer {
public:
    void Reflect(Fields& f) override;  // "mesh" (primitive kind) and the renderer's fields
    void SetMesh(std::shared_ptr<const Mesh> mesh);
    void SetMesh(PrimitiveType type);
    std::shared_ptr<const Mesh> DrawMesh() const override { return mesh_; }

protected:
    bool CachesBounds() const override { return true; }

private:
    PrimitiveType primitive_ = PrimitiveType::None;
    std::shared_ptr<const Mesh> mesh_;
};

}  // namespace engine
