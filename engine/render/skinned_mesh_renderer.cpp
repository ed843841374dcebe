/*
 * Deforms a mesh by blend shapes and bones along one of two paths, chosen by GpuDeforms(). Within
 * the limits, PrepareDraw fills pose_ with weights and skin matrices and the shared mesh is drawn
 * undeformed. Beyond them, DrawMesh bakes the vertices into world space on the CPU, at most once
 * per frame number. PrepareDraw has to run before DrawSkin's pose is used, since nothing else
 * refreshes it.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SkinnedMeshRenderer);

void SkinnedMeshRenderer::Reflect(Fields& f) {
    Renderer::Reflect(f);
    f("bones", bones_)("blendShapeWeights", weights_);
    if (f.Reading())
        for (auto& w : weights_) w = Math::Clamp(w, 0.0f, MaxBlendShapeWeight);
}

// Weights keep their values by index, and shapes the old mesh did not have start at 0. Dropping
// the baked mesh makes the next bake copy the new mesh's indices and texture coordinates.
void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
    mesh_ = std::move(mesh);
    weights_.resize(mesh_ ? mesh_->blendShapes.size() : 0, 0.0f);
    baked_.reset();
}

Entity* SkinnedMeshRenderer::FindBone(const std::string& name) const {
    for (auto& b : bones_)
        if (b && b->Name() == name) return b.Get();
    return nullptr;
}

// The source is followed one step only: its own weights_ are read, even if it has a source itself.
// A renderer set as its own source uses its own weights.
const std::vector<float>& SkinnedMeshRenderer::Weights() const {
    const SkinnedMeshRenderer* s = source_.Get();
    return s && s != this ? s->weights_ : weights_;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    const auto& w = Weights();
    if (index < 0 || index >= static_cast<int>(w.size()) || index >= BlendShapeCount()) return 0;
    return w[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= BlendShapeCount()) return;
    // The list may be shorter than the mesh's shapes, for instance after Reflect read fewer
    // weights, so it is sized before the write.
    weights_.resize(static_cast<std::size_t>(BlendShapeCount()), 0.0f);
    weights_[static_cast<std::size_t>(index)] = Math::Clamp(weight, 0.0f, MaxBlendShapeWeight);
}

void ApplyBlendShapes(const Mesh& mesh, const std::vector<float>& weights, std::vector<Vec3>& out) {
    out.assign(mesh.positions.begin(), mesh.positions.end());
    std::size_t n = std::min(weights.size(), mesh.blendShapes.size());
    for (std::size_t s = 0; s < n; ++s) {
        // Weights are percentages: at 150, k is 1.5 and an offset of 0.2 moves the vertex by 0.3.
        // Offsets of several shapes on one vertex add up.
        float k = weights[s] * 0.01f;
        if (k == 0) continue;
        const BlendShape& shape = mesh.blendShapes[s];
        for (std::size_t i = 0; i < shape.indices.size(); ++i) out[shape.indices[i]] += shape.deltas[i] * k;
    }
}

bool SkinnedMeshRenderer::Skinned() const { return mesh_ && !mesh_->boneWeights.empty() && !bones_.empty(); }

// Both limits are inclusive. DrawMesh, DrawSkin, DrawMatrix and PrepareDraw all ask this, so they
// agree on whether the vertices are still in mesh space.
bool SkinnedMeshRenderer::GpuDeforms() const {
    return mesh_ && mesh_->bindPoses.size() <= SkinPose::MaxBones && mesh_->blendShapes.size() <= SkinPose::MaxBlendShapes;
}

// Needs a mesh. There is one matrix per bind pose, whatever the number of bones, so the vertices'
// bone indices stay in range when bones_ is shorter.
void SkinnedMeshRenderer::SkinMatrices(std::vector<Mat4>& out) const {
    const Mesh& src = *mesh_;
    Mat4 root = GetTransform().LocalToWorld();
    out.resize(src.bindPoses.size());
    for (std::size_t b = 0; b < out.size(); ++b) {
        Entity* bone = b < bones_.size() ? bones_[b].Get() : nullptr;
        out[b] = (bone ? bone->GetTransform().LocalToWorld() : root) * src.bindPoses[b];
    }
}

const Mesh& SkinnedMeshRenderer::BakeMesh() {
    if (!baked_) baked_ = std::make_shared<Mesh>();
    if (!mesh_) return *baked_;
    const Mesh& src = *mesh_;
    ApplyBlendShapes(src, Weights(), shaped_);
    Mesh& dst = *baked_;
    // Deformation leaves indices, sub-meshes, texture coordinates and colours alone, so they are
    // copied once into a fresh baked mesh and kept for later bakes.
    if (dst.indices.size() != src.indices.size()) {
        dst.name = src.name + " (Baked)";
        dst.indices = src.indices;
        dst.subMeshes = src.subMeshes;
        dst.uvs = src.uvs;
        dst.colors = src.colors;
    }
    dst.positions.resize(shaped_.size());
    dst.normals.resize(shaped_.size());
    bool skinned = Skinned();
    Mat4 root = GetTransform().LocalToWorld();
    if (skinned) SkinMatrices(skin_);
    for (std::size_t i = 0; i < shaped_.size(); ++i) {
        Vec4 p(shaped_[i], 1.0f);
        Vec4 n(i < src.normals.size() ? src.normals[i] : Vec3{0, 1, 0}, 0.0f);
        if (skinned) {
            const BoneWeight& w = src.boneWeights[i];
            const Mat4& a = skin_[w.bone0];
            // Without a second weight the first bone moves the vertex fully and weight0 is not
            // read. With weights 0.75 and 0.25 the result lies a quarter of the way from the first
            // bone's position to the second's.
            if (w.weight1 > 0) {
                const Mat4& b = skin_[w.bone1];
                dst.positions[i] = Vec3(a * p) * w.weight0 + Vec3(b * p) * w.weight1;
                dst.normals[i] = Math::Normalized(Vec3(a * n) * w.weight0 + Vec3(b * n) * w.weight1);
            } else {
                dst.positions[i] = Vec3(a * p);
                dst.normals[i] = Math::Normalized(Vec3(a * n));
            }
        } else {
            dst.positions[i] = Vec3(root * p);
            dst.normals[i] = Math::Normalized(Vec3(root * n));
        }
    }
    // The positions are in world space by now, so these bounds are too; DrawMatrix answers
    // identity to match.
    dst.RecalculateBounds();
    dst.MarkChanged();
    return dst;
}

void SkinnedMeshRenderer::PrepareDraw() {
    if (!mesh_) return;
    if (!GpuDeforms()) {
        DrawMesh();  // baked once this frame
        return;
    }
    const auto& w = Weights();
    // Sized to the mesh's shapes, with zeros where the weight list, perhaps a source's, is
    // shorter.
    pose_.weights.assign(mesh_->blendShapes.size(), 0.0f);
    for (std::size_t s = 0; s < pose_.weights.size() && s < w.size(); ++s) pose_.weights[s] = w[s];
    if (Skinned()) SkinMatrices(pose_.bones);
    else pose_.bones.clear();
}

std::shared_ptr<const Mesh> SkinnedMeshRenderer::DrawMesh() const {
    if (!mesh_ || GpuDeforms()) return mesh_;
    // Bones and weights move every frame while animated: bake once per drawn frame.
    long long frame = Time::FrameCount();
    if (!baked_ || bakedFrame_ != frame) {
        const_cast<SkinnedMeshRenderer*>(this)->BakeMesh();
        bakedFrame_ = frame;
    }
    return baked_;
}

Mat4 SkinnedMeshRenderer::DrawMatrix() const {
    // Bones carry the mesh to world space; a baked mesh is there already.
    return GpuDeforms() && !Skinned() ? GetTransform().LocalToWorld() : Mat4(1.0f);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    if (!mesh_) return {GetTransform().Position(), Vec3{0, 0, 0}};
    // The rest bounds, grown for posing and the largest blend-shape weights.
    Bounds b = mesh_->GetBounds().Transformed(GetTransform().LocalToWorld());
    // Measured from the rest pose without looking at bones or weights, so culling needs no bake: a
    // rest half-size of 1 becomes 1.7.
    b.extents = b.extents * 1.4f + Vec3(0.3f);
    return b;
}

}  // namespace engine
