#pragma once
// A mesh deformed by blend shapes and bones. Bones are entities (animation poses them through
// their local rotations); the mesh's bind poses map mesh space into each bone's rest space.
// Blend-shape weights run 0..400 (100 = the authored shape, beyond it the offsets extrapolate).
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
public:
    static constexpr float MaxBlendShapeWeight = 400;

    void Reflect(Fields& f) override;  // "bones", "blendShapeWeights" and the renderer's

    void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
    const std::shared_ptr<const Mesh>& SharedMesh() const { return mesh_; }
    void SetBones(std::vector<Ref<Entity>> bones) { bones_ = std::move(bones); }
    const std::vector<Ref<Entity>>& Bones() const { return bones_; }
    Entity* FindBone(const std::string& name) const;

    int BlendShapeCount() const { return mesh_ ? static_cast<int>(mesh_->blendShapes.size()) : 0; }
    // Out-of-range indices read 0 and are ignored when set; weights are clamped to 0..400.
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    // Clothes follow the body they dress: with a source, its weights (by index) replace this
    // renderer's own when the mesh is deformed and read. Null returns to the own weights.
    void SetBlendShapeSource(SkinnedMeshRenderer* source) { source_ = source; }
    SkinnedMeshRenderer* BlendShapeSource() const { return source_.Get(); }

    // Deforms the mesh into world space on the CPU (blend shapes, then bones) and returns it: what
    // the GPU draws, for whoever needs the deformed vertices themselves.
    const Mesh& BakeMesh();

    // Drawing: the GPU deforms the shared mesh with the pose PrepareDraw works out (the bones' and
    // weights' few numbers). A mesh beyond the GPU's limits (SkinPose::MaxBones, MaxBlendShapes)
    // is baked on the CPU instead, once per drawn frame.
    std::shared_ptr<const Mesh> DrawMesh() const override;
    void PrepareDraw() override;
    const SkinPose* DrawSkin() const override { return GpuDeforms() ? &pose_ : nullptr; }
    Mat4 DrawMatrix() const override;
    Bounds WorldBounds() const override;

private:
    const std::vector<float>& Weights() const;
    bool Skinned() const;     // bound to bones (else placed by its transform)
    bool GpuDeforms() const;  // within the GPU's limits
    // Each bone's world matrix times its bind pose (the root's where a bone is missing).
    void SkinMatrices(std::vector<Mat4>& out) const;
    std::shared_ptr<const Mesh> mesh_;
    std::vector<Ref<Entity>> bones_;
    std::vector<float> weights_;
    Ref<SkinnedMeshRenderer> source_;
    std::shared_ptr<Mesh> baked_;
    mutable long long bakedFrame_ = -1;
    std::vector<Vec3> shaped_;
    std::vector<Mat4> skin_;
    SkinPose pose_;
};

// Positions of `mesh` with its blend shapes applied at `weights` (the deformation alone).
void ApplyBlendShapes(const Mesh& mesh, const std::vector<float>& weights, std::vector<Vec3>& out);

}  // namespace engine
