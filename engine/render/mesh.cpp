/*
 * Derives bounds and normals of CPU triangle meshes, looks up blend shapes and merges one mesh
 * into another. The Recalculate methods leave the version alone, so their caller has to call
 * MarkChanged; AppendMesh refreshes the bounds and bumps the version itself.
 */
#include "engine/render/mesh.h"

#include <atomic>
#include <limits>

namespace engine {

namespace {
std::atomic<std::uint64_t> nextMeshId{1};
}

Mesh::Mesh() : id_(nextMeshId++) {}

SubMesh Mesh::GetSubMesh(std::size_t i) const {
    if (subMeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size())};
    return subMeshes.at(i);
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3{0, 0, 0});
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        auto a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // The cross product is twice the triangle's area long, so large faces weigh more in a
        // shared vertex's normal. Indices are used unchecked.
        Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) n = Math::Normalized(n);
}

int Mesh::BlendShapeIndex(const std::string& shapeName) const {
    for (std::size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

void AppendMesh(Mesh& dst, const Mesh& src, const Mat4& m) {
    auto base = static_cast<std::uint32_t>(dst.positions.size());
    // The inverse transpose keeps normals perpendicular under uneven scale; m must be invertible.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // A mirroring matrix reverses the winding, so the last two indices swap: 0, 1, 2 is appended
    // as 0, 2, 1 and still faces outward.
    bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (std::size_t i = 0; i < src.positions.size(); ++i) {
        dst.positions.push_back(Vec3(m * Vec4(src.positions[i], 1.0f)));
        dst.normals.push_back(i < src.normals.size() ? Math::Normalized(nm * src.normals[i]) : Vec3{0, 1, 0});
        dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vec2{0, 0});
    }
    for (std::size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        dst.indices.push_back(base + src.indices[i]);
        dst.indices.push_back(base + src.indices[mirrored ? i + 2 : i + 1]);
        dst.indices.push_back(base + src.indices[mirrored ? i + 1 : i + 2]);
    }
    dst.RecalculateBounds();
    dst.MarkChanged();
}

}  // namespace engine
