/*
 * Checks the geometry of the built-in primitive meshes and the box that encloses a rotated box.
 * Winding is judged by comparing each triangle's cross product with its vertex normals, and sizes
 * by the mesh bounds.
 */
#include <gtest/gtest.h>

#include "engine/render/primitives.h"

using namespace engine;

TEST(Primitives, TrianglesWindClockwiseFromOutsideAndSizesMatch) {
    struct Case {
        PrimitiveType type;
        Vec3 size;
    };
    const Case cases[] = {
        {PrimitiveType::Box, {1, 1, 1}},     {PrimitiveType::Sphere, {1, 1, 1}}, {PrimitiveType::Capsule, {1, 2, 1}},
        {PrimitiveType::Cylinder, {1, 2, 1}}, {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
        {PrimitiveType::Ramp, {1, 1, 1}},    {PrimitiveType::Torus, {1.3f, 0.3f, 1.3f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EnumName(c.type));
        auto m = Primitives::Get(c.type);
        ASSERT_TRUE(m);
        ASSERT_EQ(m->indices.size() % 3, 0u);
        ASSERT_EQ(m->normals.size(), m->positions.size());
        int wrong = 0;
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            Vec3 a = m->positions[m->indices[i]], b = m->positions[m->indices[i + 1]], d = m->positions[m->indices[i + 2]];
            Vec3 face = glm::cross(b - a, d - a);
            if (glm::length(face) < 1e-9f) continue;  // degenerate pole triangles
            // The sum is not normalized, since only the sign of the dot product counts. A face at
            // right angles to its normals is counted as wrong too.
            Vec3 n = m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]];
            if (glm::dot(face, n) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        // Extents are half sizes, so a unit box has 0.5 and doubles to 1.
        Vec3 size = m->GetBounds().extents * 2.0f;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 0.02f);
    }
    EXPECT_EQ(Primitives::Get(PrimitiveType::None), nullptr);
}

TEST(Primitives, QuadFacesTheCameraBehindIt) {
    auto q = Primitives::Get(PrimitiveType::Quad);
    for (auto& n : q->normals) EXPECT_EQ(n, Vec3(0, 0, -1));
}

TEST(Bounds, TransformedBoxCoversTheRotatedCorners) {
    Bounds b{{1, 0, 0}, {1, 2, 3}};
    Mat4 m = glm::mat4_cast(Math::Euler(0, 90, 0));
    // A quarter turn about y swaps the x and z extents, 1 and 3, and carries the centre from (1,
    // 0, 0) to (0, 0, -1).
    Bounds t = b.Transformed(m);
    EXPECT_NEAR(t.extents.x, 3, 1e-5);
    EXPECT_NEAR(t.extents.z, 1, 1e-5);
    EXPECT_NEAR(t.center.z, -1, 1e-5);
}
