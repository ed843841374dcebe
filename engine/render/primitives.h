#pragma once
// Procedural primitive meshes, shared per kind. Sizes follow the usual unit conventions: box, ramp
// and quad 1 unit, sphere diameter 1, capsule and cylinder 2 high and 1 wide, plane 10 x 10 (xz,
// facing up), torus ring radius 0.5 in the xz plane. The quad faces -z (towards a camera behind it).
#include <memory>

#include "engine/content/enum.h"
#include "engine/render/mesh.h"

namespace engine {

ENGINE_ENUM(PrimitiveType, None, Box, Sphere, Capsule, Cylinder, Plane, Quad, Ramp, Torus)

namespace Primitives {
// The shared mesh of a kind (null for None). Do not modify it; copy it first.
std::shared_ptr<const Mesh> Get(PrimitiveType type);
// Fresh meshes with explicit dimensions.
std::shared_ptr<Mesh> Box(const Vec3& size);
std::shared_ptr<Mesh> Sphere(float radius, int segments = 24, int rings = 16);
std::shared_ptr<Mesh> Capsule(float height, float radius, int segments = 20, int rings = 8);
std::shared_ptr<Mesh> Cylinder(float height, float radius, int segments = 24);
std::shared_ptr<Mesh> Plane(float size, int divisions = 10);
std::shared_ptr<Mesh> Quad(float size);
// Wedge over the unit box: flat bottom, full-height back face at +z, slope rising towards +z.
std::shared_ptr<Mesh> Ramp(const Vec3& size);
std::shared_ptr<Mesh> Torus(float ringRadius, float tubeRadius, int segments = 32, int sides = 12);
// Ellipsoid with its own radii (body parts).
std::shared_ptr<Mesh> Ellipsoid(const Vec3& radii, int segments = 20, int rings = 12);
}  // namespace Primitives

}  // namespace engine
