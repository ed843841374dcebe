#pragma once
// CPU-side triangle meshes: the one representation every renderer, the GL backend and the blend-shape
// deformation share. Triangles wind clockwise seen from the front (left-handed view), i.e.
// cross(b - a, c - a) points along the outward normal.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// A blend shape as sparse position offsets at weight 100; weights scale linearly (400 = four times).
struct BlendShape {
    std::string name;
    std::vector<std::uint32_t> indices;
    std::vector<Vec3> deltas;
};

// Up to two bones per vertex; the weights add up to 1.
struct BoneWeight {
    std::uint16_t bone0 = 0, bone1 = 0;
    float weight0 = 1, weight1 = 0;
};

struct SubMesh {
    std::uint32_t firstIndex = 0, indexCount = 0;
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;  // optional, per vertex
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> subMeshes;  // empty = one sub-mesh with every index
    std::vector<BlendShape> blendShapes;
    std::vector<BoneWeight> boneWeights;  // empty unless skinned
    std::vector<Mat4> bindPoses;          // bone space from mesh space, per bone

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t SubMeshCount() const { return subMeshes.empty() ? 1 : subMeshes.size(); }
    SubMesh GetSubMesh(std::size_t i) const;
    const Bounds& GetBounds() const { return bounds_; }
    void RecalculateBounds();
    void RecalculateNormals();
    int BlendShapeIndex(const std::string& shapeName) const;  // -1 when absent

    // Bumped after any change of the vertex data; the GL backend re-uploads on a new version.
    std::uint64_t Version() const { return version_; }
    void MarkChanged() { ++version_; }
    std::uint64_t Id() const { return id_; }

    Mesh();

private:
    Bounds bounds_;
    std::uint64_t version_ = 1;
    std::uint64_t id_;
};

// What the GPU needs to deform a mesh for one draw: each bone's matrix (mesh space to world, the
// bind pose included) and the blend-shape weights (100 = the authored shape).
struct SkinPose {
    static constexpr std::size_t MaxBones = 32;
    static constexpr std::size_t MaxBlendShapes = 4;
    std::vector<Mat4> bones;  // empty: not skinned (shapes only, placed by the draw matrix)
    std::vector<float> weights;
};

// Appends `src` to `dst`, transformed by `m` (normals by its rotation part), keeping winding.
void AppendMesh(Mesh& dst, const Mesh& src, const Mat4& m);

}  // namespace engine
