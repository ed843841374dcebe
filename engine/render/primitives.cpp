/*
 * Builds vertex and index data for simple solids and flat shapes from their dimensions. Curved or
 * subdivided surfaces go through Grid with a formula, flat parts through Face, Triangle or Disc,
 * and these helpers append to whatever the mesh already holds. None of them has to care about
 * triangle direction, because Finish settles it from the vertex normals before the bounds are
 * computed. Get keeps one set of default-size meshes, built on its first call and handed out as
 * shared const pointers.
 */
#include "engine/render/primitives.h"

#include <array>
#include <functional>

namespace engine::Primitives {

namespace {
constexpr float TAU = 2.0f * Math::PI;

// Orders every triangle so that it winds clockwise seen from the side its vertex normals face.
void FixWinding(Mesh& m) {
    // Comparing i + 2 with the size skips an incomplete last triple and copes with an empty list,
    // where an unsigned size() - 2 would wrap.
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // A collapsed triangle, as at the poles of a sphere, has a zero cross product and stays as
        // it is.
        if (glm::dot(face, n) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    FixWinding(*m);
    m->RecalculateBounds();
    return m;
}

void AddQuad(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A (cols + 1) x (rows + 1) vertex grid from a surface function; u wraps around, v runs along.
void Grid(Mesh& m, int cols, int rows, const std::function<void(float u, float v, Vec3& p, Vec3& n)>& f,
          float v0 = 0, float v1 = 1) {
    auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int r = 0; r <= rows; ++r) {
        float v = v0 + (v1 - v0) * static_cast<float>(r) / rows;
        // The loop includes c == cols, so a closed surface stores its seam twice: same place, but
        // u = 0 and u = 1, which keeps the texture from running backwards over the last column. 24
        // columns and 16 rows give 25 * 17 = 425 vertices.
        for (int c = 0; c <= cols; ++c) {
            float u = static_cast<float>(c) / cols;
            Vec3 p, n;
            f(u, v, p, n);
            m.positions.push_back(p);
            // Normalised here, so the callback may return a normal of any non-zero length, as
            // Ellipsoid does.
            m.normals.push_back(Math::Normalized(n));
            m.uvs.push_back({u, v});
        }
    }
    auto stride = static_cast<std::uint32_t>(cols + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto i = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
            AddQuad(m, i, i + stride, i + stride + 1, i + 1);
        }
}

// Corners must follow the outline, since AddQuad cuts from the first to the third; either
// direction will do. The four vertices belong to this face alone, so edges between faces stay
// sharp.
void Face(Mesh& m, const Vec3& n, const std::array<Vec3, 4>& corners) {
    auto base = static_cast<std::uint32_t>(m.positions.size());
    const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(n);
        m.uvs.push_back(uv[i]);
    }
    AddQuad(m, base, base + 1, base + 2, base + 3);
}

void Triangle(Mesh& m, const Vec3& n, const Vec3& a, const Vec3& b, const Vec3& c) {
    auto base = static_cast<std::uint32_t>(m.positions.size());
    for (const Vec3& p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back({p.z + 0.5f, p.y + 0.5f});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

void Disc(Mesh& m, float y, float radius, float ny, int segments) {
    auto centre = static_cast<std::uint32_t>(m.positions.size());
    m.positions.push_back({0, y, 0});
    m.normals.push_back({0, ny, 0});
    m.uvs.push_back({0.5f, 0.5f});
    // The rim also repeats its first point at the end. With 24 segments the last triangle uses
    // centre + 24 and centre + 25, the final vertex added.
    for (int s = 0; s <= segments; ++s) {
        float a = TAU * s / segments;
        m.positions.push_back({radius * std::cos(a), y, radius * std::sin(a)});
        m.normals.push_back({0, ny, 0});
        m.uvs.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}
}  // namespace

std::shared_ptr<Mesh> Box(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n{0, 0, 0};
            n[axis] = s;
            // The other two axes span the face. For axis 0 and s = 1 the corners are (hx, -hy,
            // -hz), (hx, -hy, hz), (hx, hy, hz), (hx, hy, -hz).
            int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
            std::array<Vec3, 4> c;
            const float sign[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
            for (int i = 0; i < 4; ++i) {
                Vec3 p{0, 0, 0};
                p[axis] = s * h[axis];
                p[a1] = sign[i][0] * h[a1];
                p[a2] = sign[i][1] * h[a2];
                c[i] = p;
            }
            Face(*m, n, c);
        }
    return Finish(m, "Box");
}

std::shared_ptr<Mesh> Ellipsoid(const Vec3& r, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    Grid(*m, segments, rings, [&](float u, float v, Vec3& p, Vec3& n) {
        float theta = u * TAU, phi = v * Math::PI;
        Vec3 d{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        p = d * r;
        // Dividing by the radii gives the true surface direction where scaling the normal like the
        // position would not: for radii (2, 1, 1) and d = (0.71, 0.71, 0) it is (0.35, 0.71, 0),
        // steeper than d. No radius may be zero.
        n = d / r;
    });
    return Finish(m, "Ellipsoid");
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
    auto m = Ellipsoid(Vec3(radius), segments, rings);
    m->name = "Sphere";
    return m;
}

std::shared_ptr<Mesh> Capsule(float height, float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    // Half the length of the straight side: height 2 and radius 0.5 give 0.5. A height below the
    // diameter is clamped to 0, which leaves a sphere.
    float half = std::max(height * 0.5f - radius, 0.0f);
    // Bottom cap, side, top cap: latitude runs from the south pole to the north pole.
    Grid(*m, segments, rings * 2 + 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float theta = u * TAU;
        // The v range passed below equals the row count, so v is the row number; rounding removes
        // any float error before it picks a cap.
        int step = static_cast<int>(std::lround(v));
        float phi;
        float y;
        if (step <= rings) {
            phi = Math::PI * 0.5f * step / rings;
            y = -half;
        } else {
            // With 8 rings, rows 0 to 8 are the bottom cap and rows 9 to 17 the top one. Rows 8
            // and 9 both lie on the equator (phi = PI / 2) at different heights, and the quads
            // between them form the side.
            phi = Math::PI * 0.5f * (1.0f + static_cast<float>(step - rings - 1) / rings);
            y = half;
        }
        Vec3 d{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        p = d * radius + Vec3{0, y, 0};
        n = d;
    }, 0.0f, static_cast<float>(rings * 2 + 1));
    // Grid stored the row number as the v coordinate; this brings it back to 0..1.
    for (auto& uv : m->uvs) uv.y /= static_cast<float>(rings * 2 + 1);
    return Finish(m, "Capsule");
}

std::shared_ptr<Mesh> Cylinder(float height, float radius, int segments) {
    auto m = std::make_shared<Mesh>();
    float h = height * 0.5f;
    Grid(*m, segments, 1, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = u * TAU;
        n = {std::cos(a), 0, std::sin(a)};
        p = Vec3{radius * n.x, -h + v * height, radius * n.z};
    });
    // The caps bring their own vertices with vertical normals, so shading breaks sharply at the
    // rim.
    Disc(*m, h, radius, 1, segments);
    Disc(*m, -h, radius, -1, segments);
    return Finish(m, "Cylinder");
}

std::shared_ptr<Mesh> Plane(float size, int divisions) {
    auto m = std::make_shared<Mesh>();
    Grid(*m, divisions, divisions, [&](float u, float v, Vec3& p, Vec3& n) {
        p = {(u - 0.5f) * size, 0, (v - 0.5f) * size};
        n = {0, 1, 0};
    });
    return Finish(m, "Plane");
}

std::shared_ptr<Mesh> Quad(float size) {
    auto m = std::make_shared<Mesh>();
    float h = size * 0.5f;
    Face(*m, {0, 0, -1}, {Vec3{-h, -h, 0}, Vec3{-h, h, 0}, Vec3{h, h, 0}, Vec3{h, -h, 0}});
    return Finish(m, "Quad");
}

std::shared_ptr<Mesh> Ramp(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    Vec3 h = size * 0.5f;
    Face(*m, {0, -1, 0}, {Vec3{-h.x, -h.y, -h.z}, Vec3{-h.x, -h.y, h.z}, Vec3{h.x, -h.y, h.z}, Vec3{h.x, -h.y, -h.z}});
    Face(*m, {0, 0, 1}, {Vec3{-h.x, -h.y, h.z}, Vec3{-h.x, h.y, h.z}, Vec3{h.x, h.y, h.z}, Vec3{h.x, -h.y, h.z}});
    // Perpendicular to the incline (0, size.y, size.z): the dot product is size.y * size.z -
    // size.z * size.y = 0. A unit ramp gets (0, 0.71, -0.71).
    Vec3 slope = Math::Normalized(Vec3{0, size.z, -size.y});
    Face(*m, slope, {Vec3{-h.x, -h.y, -h.z}, Vec3{-h.x, h.y, h.z}, Vec3{h.x, h.y, h.z}, Vec3{h.x, -h.y, -h.z}});
    for (float s : {-1.0f, 1.0f})
        Triangle(*m, {s, 0, 0}, {s * h.x, -h.y, -h.z}, {s * h.x, -h.y, h.z}, {s * h.x, h.y, h.z});
    return Finish(m, "Ramp");
}

std::shared_ptr<Mesh> Torus(float ringRadius, float tubeRadius, int segments, int sides) {
    auto m = std::make_shared<Mesh>();
    Grid(*m, segments, sides, [&](float u, float v, Vec3& p, Vec3& n) {
        float a = u * TAU, b = v * TAU;
        Vec3 ring{std::cos(a), 0, std::sin(a)};
        n = ring * std::cos(b) + Vec3{0, std::sin(b), 0};
        // n is still unit length here, so the tube keeps its radius. With radii 0.5 and 0.15 the
        // surface lies between 0.35 and 0.65 from the axis.
        p = ring * ringRadius + n * tubeRadius;
    });
    return Finish(m, "Torus");
}

std::shared_ptr<const Mesh> Get(PrimitiveType type) {
    // Slots are indexed by enum value and the None slot stays null. A new kind needs a larger
    // array as well as its own line.
    static const std::array<std::shared_ptr<const Mesh>, 9> meshes = [] {
        std::array<std::shared_ptr<const Mesh>, 9> a{};
        a[int(PrimitiveType::Box)] = Box(Vec3(1));
        a[int(PrimitiveType::Sphere)] = Sphere(0.5f);
        a[int(PrimitiveType::Capsule)] = Capsule(2, 0.5f);
        a[int(PrimitiveType::Cylinder)] = Cylinder(2, 0.5f);
        a[int(PrimitiveType::Plane)] = Plane(10);
        a[int(PrimitiveType::Quad)] = Quad(1);
        a[int(PrimitiveType::Ramp)] = Ramp(Vec3(1));
        a[int(PrimitiveType::Torus)] = Torus(0.5f, 0.15f);
        return a;
    }();
    auto i = static_cast<std::size_t>(type);
    return i < meshes.size() ? meshes[i] : nullptr;
}

}  // namespace engine::Primitives
