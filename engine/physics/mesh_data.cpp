/*
 * Checks triangle meshes and builds simple ones from a size. Each three indices name one
 * triangle's corners in the vertex list.
 */
#include "engine/physics/mesh_data.h"

namespace engine {

std::string MeshData::Validate() const {
    if (indices.empty() || vertices.empty()) return "the mesh has no triangles";
    if (indices.size() % 3 != 0) return "the index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    // Index 8 in a mesh of 8 vertices fails, since the last valid one is 7.
    for (auto i : indices)
        if (i >= vertices.size())
            return "index " + std::to_string(i) + " is out of range (" + std::to_string(vertices.size()) + " vertices)";
    return "";
}

// The slope rises toward +z from y = 0, centred on x and z: size (2, 1, 4) climbs from z = -2 to
// height 1 at z = 2.
std::shared_ptr<MeshData> MeshData::Ramp(const Vec3& s) {
    auto m = std::make_shared<MeshData>();
    float x = s.x * 0.5f, z = s.z * 0.5f;
    // 0..3 floor corners, 4..5 top edge at the far end.
    m->vertices = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {-x, s.y, z}, {x, s.y, z}};
    m->indices = {0, 4, 5, 0, 5, 1,  // slope
                  3, 2, 5, 3, 5, 4,  // back face
                  0, 1, 2, 0, 2, 3,  // floor
                  0, 3, 4, 1, 5, 2}; // sides
    return m;
}

std::shared_ptr<MeshData> MeshData::Box(const Vec3& s) {
    auto m = std::make_shared<MeshData>();
    Vec3 h = s * 0.5f;
    // The bits of i pick the sides: 1 for x, 2 for y, 4 for z. Corner 5 is therefore (+x, -y, +z),
    // and the index list below relies on this numbering.
    for (int i = 0; i < 8; ++i) m->vertices.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    m->indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                  2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    return m;
}

std::shared_ptr<MeshData> MeshData::Procedural(const std::string& name, const Vec3& size) {
    if (name == "ramp" || name == "wedge") return Ramp(size);
    if (name == "box") return Box(size);
    // Null tells the caller that the name is unknown.
    return nullptr;
}

}  // namespace engine
