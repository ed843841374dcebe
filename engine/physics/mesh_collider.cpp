/*
 * Supplies a collider's mesh, either set from code or built from authored fields, and describes it
 * to the physics world. Both routes store a new mesh only after its checks pass, so a rejected one
 * leaves the previous mesh in place.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshCollider);

void MeshCollider::SetConvex(bool convex) {
    convex_ = convex;
    ShapeChanged();
}

bool MeshCollider::SetMesh(std::shared_ptr<const MeshData> mesh) {
    // A null mesh is refused like an invalid one, so SetMesh cannot be used to clear the shape.
    std::string problem = mesh ? mesh->Validate() : "no mesh";
    if (!problem.empty()) {
        Log::Error("\"" + GetEntity().Path() + "\": mesh collider: " + problem);
        return false;
    }
    mesh_ = std::move(mesh);
    ShapeChanged();
    return true;
}

ShapeDesc MeshCollider::Describe() const {
    ShapeDesc d;
    d.kind = convex_ ? ShapeDesc::Kind::ConvexMesh : ShapeDesc::Kind::TriangleMesh;
    d.center = Center();
    d.mesh = mesh_;
    return d;
}

void MeshCollider::Reflect(Fields& f) {
    Collider::Reflect(f);
    f("convex", convex_)("shape", shape_)("size", size_)("vertices", vertices_)("indices", indices_);
    if (!f.Reading()) return;
    auto& c = *f.Context();
    if (!shape_.empty()) {
        if (!vertices_.empty() || !indices_.empty()) c.Error("give either \"shape\" or \"vertices\"/\"indices\", not both");
        PathScope s(c, "size");
        // Written as a negated test so that NaN is refused along with zero and negative sizes.
        if (!(size_.x > 0 && size_.y > 0 && size_.z > 0)) {
            c.Error("size must be positive");
            return;
        }
        auto mesh = MeshData::Procedural(shape_, size_);
        if (!mesh) {
            PathScope ss(c, "shape");
            c.Error("unknown mesh shape \"" + shape_ + "\" (known: \"ramp\", \"box\")");
            return;
        }
        mesh_ = mesh;
        return;
    }
    auto mesh = std::make_shared<MeshData>();
    mesh->vertices = vertices_;
    // A negative index becomes the largest unsigned value, which Validate then rejects as out of
    // range.
    for (int i : indices_) mesh->indices.push_back(i < 0 ? ~0u : static_cast<std::uint32_t>(i));
    // Also catches a collider with neither a shape nor vertices, reported as a mesh without
    // triangles.
    std::string problem = mesh->Validate();
    if (!problem.empty()) {
        c.Error("mesh collider: " + problem);
        return;
    }
    mesh_ = mesh;
}

}  // namespace engine
