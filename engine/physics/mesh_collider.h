#pragma once
// "MeshCollider": authored triangles ("vertices": [[x, y, z], ...], "indices": [...]) or a procedural
// "shape" ("ramp", "box") of "size". Static ones collide as triangle meshes (ramps, slides); convex
// ones (and any on a moving body) as the convex hull of the vertices.
#include <string>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);
    const std::shared_ptr<const MeshData>& Mesh() const { return mesh_; }
    // Refuses (with an error line) a mesh that fails MeshData::Validate.
    bool SetMesh(std::shared_ptr<const MeshData> mesh);

    ShapeDesc Describe() const override;
    void Reflect(Fields& f) override;

private:
    bool convex_ = false;
    std::string shape_;
    Vec3 size_{1, 1, 1};
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    std::shared_ptr<const MeshData> mesh_;
};

}  // namespace engine
