/*
 * Keeps what all renderers share: material slots, bounds for culling and the visibility flag with
 * its events. Enabling registers the renderer with the current world's render system, and
 * disabling or destroying it takes it out again. While registered it reports its moves there, and
 * its visibility comes back through SetVisible. Bounds are only marked stale on a change and
 * measured again when CullingBounds is next asked.
 */
#include "engine/render/renderer.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer);

void Renderer::Reflect(Fields& f) {
    f("materials", materials_)("castShadows", castShadows)("receiveShadows", receiveShadows);
    if (f.Reading()) instanced_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    instanced_.assign(materials_.size(), false);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        instanced_.push_back(false);
    } else {
        materials_[0] = std::move(material);
        instanced_[0] = false;
    }
}

// Instances replace the shared materials in the same vector, so SharedMaterials() returns them too
// from then on. A slot's flag stops a second clone; SetSharedMaterial clears it, so the next call
// here clones the new material.
const std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
    instanced_.resize(materials_.size(), false);
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (instanced_[i] || !materials_[i]) continue;
        materials_[i] = materials_[i]->Clone();
        instanced_[i] = true;
    }
    return materials_;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    auto& m = Materials();
    return m.empty() ? nullptr : m[0];
}

void VisibilityEvent::Watch() { owner_.Watch(); }

Mat4 Renderer::DrawMatrix() const { return GetTransform().LocalToWorld(); }

Bounds Renderer::WorldBounds() const {
    auto mesh = DrawMesh();
    if (!mesh) return {GetTransform().Position(), Vec3{0, 0, 0}};
    return mesh->GetBounds().Transformed(DrawMatrix());
}

Renderer::~Renderer() {
    if (system_) system_->RemoveRenderer(*this);
}

const Bounds& Renderer::CullingBounds() {
    if (!boundsValid_ || !CachesBounds()) {
        bounds_ = WorldBounds();
        boundsValid_ = true;
    }
    return bounds_;
}

void Renderer::BoundsChanged() { TransformChanged(GetTransform()); }

void Renderer::TransformChanged(Transform&) {
    boundsValid_ = false;
    // A renderer already queued is not reported again, so several moves between two updates cost
    // one entry.
    if (system_ && !moveQueued_) system_->RendererMoved(*this);
}

bool Renderer::IsVisible() const {
    if (!watched_) const_cast<Renderer*>(this)->Watch();
    // Read after Watch(), so an answer worked out during that call is the one returned.
    return visible_;
}

void Renderer::Watch() {
    if (watched_) return;
    watched_ = true;
    if (system_) system_->Watch(*this);
}

void Renderer::OnEnable() {
    if (auto* w = World::Current())
        if (auto* rs = w->GetSystem<RenderSystem>()) rs->AddRenderer(*this);
}

void Renderer::OnDisable() {
    if (system_) system_->RemoveRenderer(*this);
    SetVisible(false);
}

void Renderer::SetVisible(bool visible) {
    if (visible == visible_) return;
    // Stored before the event is raised, so a listener that asks IsVisible() gets the new state.
    visible_ = visible;
    if (visible) becameVisible.Raise();
    else becameInvisible.Raise();
}

void MeshRenderer::Reflect(Fields& f) {
    Renderer::Reflect(f);
    f("mesh", primitive_);
    if (f.Reading()) mesh_ = Primitives::Get(primitive_);
}

void MeshRenderer::SetMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    BoundsChanged();
}

void MeshRenderer::SetMesh(PrimitiveType type) {
    primitive_ = type;
    SetMesh(Primitives::Get(type));
}

}  // namespace engine
