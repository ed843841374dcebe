#pragma once
// Triangles for mesh colliders: authored inline ("vertices" + "indices") or a named procedural shape.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct MeshData {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle

    std::size_t TriangleCount() const { return indices.size() / 3; }
    // "" when usable, else what is wrong (no triangles, a partial triangle, an index out of range).
    std::string Validate() const;

    // A wedge rising along +z: floor at y = 0 over the full size, top edge at y = size.y, z = +size.z/2;
    // centred on x and z. Ramps and slides use it.
    static std::shared_ptr<MeshData> Ramp(const Vec3& size);
    static std::shared_ptr<MeshData> Box(const Vec3& size);
    // Known names: "ramp", "box"; null for an unknown name.
    static std::shared_ptr<MeshData> Procedural(const std::string& name, const Vec3& size);
};

}  // namespace engine
