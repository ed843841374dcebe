#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// Vertex ranges of the named body parts inside the body mesh (parts are appended in table order).
std::vector<std::pair<std::uint32_t, std::uint32_t>> PartRanges(const std::vector<std::string>& names) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::uint32_t first = 0;
    for (const BodyParts::Part& p : BodyParts::All()) {
        auto n = static_cast<std::uint32_t>(p.Surface(0)->positions.size());
        if (std::find(names.begin(), names.end(), p.name) != names.end()) ranges.emplace_back(first, first + n);
        first += n;
    }
    return ranges;
}

struct Triangle {
    Vec3 a, b, c;
    bool guarded;  // skin that clothes must cover
};

// Parallel rays towards the figure from `eye` (a direction): which surface does each one meet first?
// Counts rays whose first hit is guarded skin, over a grid spanning the guarded triangles.
int ExposedRays(const std::vector<Triangle>& tris, const Vec3& eye, int resolution) {
    Vec3 d = Math::Normalized(eye);
    Vec3 u = Math::Normalized(glm::cross(std::fabs(d.y) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0}, d));
    Vec3 v = glm::cross(d, u);
    auto flat = [&](const Vec3& p) { return Vec2{glm::dot(p, u), glm::dot(p, v)}; };
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& t : tris)
        if (t.guarded)
            for (const Vec3* p : {&t.a, &t.b, &t.c}) {
                lo = glm::min(lo, flat(*p));
                hi = glm::max(hi, flat(*p));
            }
    Vec2 size = (hi - lo) / float(resolution);
    // Triangles binned by the cells their 2D bounds touch.
    std::vector<std::vector<std::size_t>> cells(static_cast<std::size_t>(resolution * resolution));
    for (std::size_t i = 0; i < tris.size(); ++i) {
        Vec2 a = flat(tris[i].a), b = flat(tris[i].b), c = flat(tris[i].c);
        Vec2 mn = glm::min(a, glm::min(b, c)), mx = glm::max(a, glm::max(b, c));
        int x0 = std::max(0, int(std::floor((mn.x - lo.x) / size.x))), x1 = std::min(resolution - 1, int((mx.x - lo.x) / size.x));
        int y0 = std::max(0, int(std::floor((mn.y - lo.y) / size.y))), y1 = std::min(resolution - 1, int((mx.y - lo.y) / size.y));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells[static_cast<std::size_t>(y * resolution + x)].push_back(i);
    }
    int exposed = 0;
    for (int y = 0; y < resolution; ++y)
        for (int x = 0; x < resolution; ++x) {
            Vec2 p = lo + Vec2{(float(x) + 0.5f) * size.x, (float(y) + 0.5f) * size.y};
            float nearest = -1e9f;
            bool guarded = false;
            for (std::size_t i : cells[static_cast<std::size_t>(y * resolution + x)]) {
                const Triangle& t = tris[i];
                Vec2 a = flat(t.a), b = flat(t.b), c = flat(t.c);
                float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                if (std::fabs(area) < 1e-12f) continue;
                float w1 = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / area;
                float w2 = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / area;
                float w0 = 1 - w1 - w2;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float depth = glm::dot(t.a * w0 + t.b * w1 + t.c * w2, d);  // larger = nearer the eye
                if (depth > nearest) {
                    nearest = depth;
                    guarded = t.guarded;
                }
            }
            if (guarded) ++exposed;
        }
    return exposed;
}

void AddTriangles(const Mesh& m, std::vector<Triangle>& out, const std::vector<std::pair<std::uint32_t, std::uint32_t>>* guard) {
    auto inGuard = [&](std::uint32_t i) {
        if (!guard) return false;
        for (auto [a, b] : *guard)
            if (i >= a && i < b) return true;
        return false;
    };
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        auto a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        out.push_back({m.positions[a], m.positions[b], m.positions[c], inGuard(a) && inGuard(b) && inGuard(c)});
    }
}

// Her running stride, with the behind following the legs as the growth model makes it.
void Stride(BodyFigure& f) {
    f.Bone("upLeg_L")->GetTransform().SetLocalEulerAngles({-40, 0, 0});
    f.Bone("upLeg_R")->GetTransform().SetLocalEulerAngles({35, 0, 0});
    f.Bone("leg_R")->GetTransform().SetLocalEulerAngles({60, 0, 0});
    f.Bone("spine")->GetTransform().SetLocalEulerAngles({12, 0, 0});
    for (const char* side : {"_L", "_R"}) {
        Transform& ass = f.Bone(std::string("ass") + side)->GetTransform();
        ass.SetRotation(Math::Slerp(f.Bone(std::string("upLeg") + side)->GetTransform().Rotation(),
                                    f.Bone("hips")->GetTransform().Rotation(), 0.6f));
    }
}

struct Size {
    const char* name;
    float thin, grow;
};
const Size Sizes[] = {{"thinnest", 100, 0}, {"rest", 0, 0}, {"grown", 0, 100}, {"big", 0, 200}, {"largest", 0, 400}};

}  // namespace

// Whatever she wears, from the thinnest to the largest size, standing or mid-stride, no view from
// behind, the sides, below or above shows the skin of her hips or behind; no top shows her breasts.
TEST(Garments, NoSkinShowsThroughAtAnySize) {
    test::TestWorld tw;
    auto behind = PartRanges({"hips", "ass_L", "ass_R"});
    auto chest = PartRanges({"breast_L", "breast_R"});
    const Vec3 behindViews[] = {{0, 0, -1}, {-0.7f, 0, -0.7f}, {0.7f, 0, -0.7f}, {-1, 0, 0}, {1, 0, 0},
                                {0, -0.5f, -0.86f}, {0, 0.6f, -0.8f}, {0, 0, 1}, {0, -1, 0.05f}};
    const Vec3 chestViews[] = {{0, 0, 1}, {-0.6f, 0.3f, 0.75f}, {0.6f, 0.3f, 0.75f}, {0, 0.7f, 0.7f}, {0, -0.4f, 0.9f}};
    for (bool striding : {false, true}) {
        Entity* e = tw.World().CreateEntity("Figure");
        BodyFigure& f = *e->AddComponent<BodyFigure>();
        if (striding) Stride(f);
        for (int style = 0; style < std::max(BottomStyleCount, TopStyleCount); ++style) {
            f.SetBottom(std::min(style, BottomStyleCount - 1));
            f.SetTop(std::min(style, TopStyleCount - 1));
            for (const Size& s : Sizes) {
                SCOPED_TRACE(std::string(striding ? "stride " : "standing ") + BottomStyleName(f.Bottom()) + " / " +
                             TopStyleName(f.Top()) + ", " + s.name);
                f.Body()->SetBlendShapeWeight(ThinBlendShape, s.thin);
                f.Body()->SetBlendShapeWeight(GrowBlendShape, s.grow);
                std::vector<Triangle> guardBehind, guardChest;
                AddTriangles(f.Body()->BakeMesh(), guardBehind, &behind);
                AddTriangles(f.Body()->BakeMesh(), guardChest, &chest);
                for (SkinnedMeshRenderer* clothes : {f.TopRenderer(), f.BottomRenderer()}) {
                    const Mesh& baked = clothes->BakeMesh();
                    AddTriangles(baked, guardBehind, nullptr);
                    AddTriangles(baked, guardChest, nullptr);
                }
                for (const Vec3& eye : behindViews)
                    EXPECT_EQ(ExposedRays(guardBehind, eye, 40), 0) << "behind seen from " << eye.x << "," << eye.y << "," << eye.z;
                if (s.grow == 0 && s.thin == 0) {
                    for (const Vec3& eye : chestViews)
                        EXPECT_EQ(ExposedRays(guardChest, eye, 32), 0) << "chest seen from " << eye.x << "," << eye.y << "," << eye.z;
                }
            }
        }
        tw.World().DestroyImmediate(e);
    }
}

// The test above only means something if bare skin is found: a figure whose bottom is taken off
// shows her behind from every side.
TEST(Garments, TheCoverageCheckSeesBareSkin) {
    test::TestWorld tw;
    BodyFigure& f = *tw.World().CreateEntity("Figure")->AddComponent<BodyFigure>();
    auto behind = PartRanges({"hips", "ass_L", "ass_R"});
    std::vector<Triangle> tris;
    AddTriangles(f.Body()->BakeMesh(), tris, &behind);
    AddTriangles(f.TopRenderer()->BakeMesh(), tris, nullptr);
    for (const Vec3& eye : {Vec3{0, 0, -1}, Vec3{1, 0, 0}, Vec3{0, -0.5f, -0.86f}}) EXPECT_GT(ExposedRays(tris, eye, 40), 100);
}

// Clothes over the behind carry the body's blend shapes and follow its weights, not their own.
TEST(Garments, ClothesFollowTheBodysBlendShapes) {
    test::TestWorld tw;
    BodyFigure& f = *tw.World().CreateEntity("Figure")->AddComponent<BodyFigure>();
    for (int style = 0; style < BottomStyleCount; ++style) {
        SCOPED_TRACE(BottomStyleName(style));
        auto mesh = BottomMesh(style);
        ASSERT_EQ(mesh->blendShapes.size(), 2u);
        EXPECT_EQ(mesh->BlendShapeIndex("thin"), ThinBlendShape);
        EXPECT_EQ(mesh->BlendShapeIndex("grow"), GrowBlendShape);
        f.SetBottom(style);
        SkinnedMeshRenderer& bottom = *f.BottomRenderer();
        f.Body()->SetBlendShapeWeight(GrowBlendShape, 0);
        Bounds rest = bottom.BakeMesh().GetBounds();
        bottom.SetBlendShapeWeight(GrowBlendShape, 400);  // its own weight is not what counts
        EXPECT_EQ(bottom.BakeMesh().GetBounds().Min().z, rest.Min().z);
        f.Body()->SetBlendShapeWeight(GrowBlendShape, 300);
        EXPECT_EQ(bottom.GetBlendShapeWeight(GrowBlendShape), 300);
        EXPECT_LT(bottom.BakeMesh().GetBounds().Min().z, rest.Min().z - 0.15f);  // the behind swells backwards
    }
    for (int style = 0; style < TopStyleCount; ++style) EXPECT_EQ(TopMesh(style)->blendShapes.size(), 0u) << style;
}

// Every style builds, skinned clothes and shoes with the figure's bind poses, trims in a second
// sub-mesh only where the style has them, hair and face around the head.
TEST(Garments, EveryStyleBuilds) {
    struct Case {
        std::shared_ptr<const Mesh> mesh;
        bool skinned;
        std::size_t subMeshes;
    };
    std::vector<Case> cases;
    for (int s = 0; s < TopStyleCount; ++s) cases.push_back({TopMesh(s), true, s >= 4 ? 2u : 1u});
    for (int s = 0; s < BottomStyleCount; ++s) cases.push_back({BottomMesh(s), true, s == 4 ? 2u : 1u});
    for (int s = 0; s < ShoeStyleCount; ++s) cases.push_back({ShoesMesh(s), true, 2});
    for (int s = 0; s < HairStyleCount; ++s) cases.push_back({HairMesh(s), false, s == 1 || s == 2 || s == 4 ? 2u : 1u});
    cases.push_back({FaceMesh(), false, 1});
    for (const Case& c : cases) {
        ASSERT_TRUE(c.mesh);
        SCOPED_TRACE(c.mesh->name);
        EXPECT_GT(c.mesh->indices.size(), 300u);
        EXPECT_EQ(c.mesh->SubMeshCount(), c.subMeshes);
        EXPECT_EQ(c.mesh->normals.size(), c.mesh->positions.size());
        EXPECT_EQ(c.mesh->uvs.size(), c.mesh->positions.size());
        EXPECT_EQ(c.mesh->boneWeights.size(), c.skinned ? c.mesh->positions.size() : 0u);
        EXPECT_EQ(c.mesh->bindPoses.size(), c.skinned ? std::size_t(BodyBones::Count) : 0u);
        for (auto i : c.mesh->indices) ASSERT_LT(i, c.mesh->positions.size());
        if (!c.skinned) {
            // In the head bone's space: around the head's centre, nothing below her shoulders.
            const Bounds& b = c.mesh->GetBounds();
            EXPECT_GT(b.Min().y, -0.45f);
            EXPECT_LT(b.Max().y, 0.35f);
        }
    }
    EXPECT_EQ(TopMesh(TopStyleCount), nullptr);
    EXPECT_EQ(BottomMesh(-1), nullptr);
    EXPECT_EQ(TopMesh(2), TopMesh(2));  // built once, shared
}

// Hems are clean cuts: every open edge of a sleeve or leg lies on its hem line (no ragged holes).
TEST(Garments, HemsAreCleanCuts) {
    struct Case {
        std::shared_ptr<const Mesh> mesh;
        std::vector<float> hems;  // heights where open edges may lie
        float below;               // open edges below this height are the ones checked
    };
    // Sleeve and leg ends in the rest pose (arms and legs hang straight).
    for (const Case& c : {Case{TopMesh(0), {1.24f, 0.99f}, 1.3f}, Case{TopMesh(2), {0.88f, 0.99f}, 1.0f}, Case{BottomMesh(0), {0.75f}, 0.8f},
                          Case{BottomMesh(1), {0.13f}, 0.3f}}) {
        SCOPED_TRACE(c.mesh->name);
        // Edges by welded position: the seams of duplicated vertices are not openings.
        auto key = [](const Vec3& p) {
            return std::array<long, 3>{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
        };
        std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
        std::map<std::array<long, 3>, Vec3> at;
        for (std::size_t t = 0; t + 2 < c.mesh->indices.size(); t += 3)
            for (int k = 0; k < 3; ++k) {
                Vec3 p = c.mesh->positions[c.mesh->indices[t + static_cast<std::size_t>(k)]];
                Vec3 q = c.mesh->positions[c.mesh->indices[t + static_cast<std::size_t>((k + 1) % 3)]];
                auto a = key(p), b = key(q);
                if (a == b) continue;  // degenerate edges at the poles
                at[a] = p;
                at[b] = q;
                ++edges[{std::min(a, b), std::max(a, b)}];
            }
        int onHem = 0;
        for (auto& [e, n] : edges) {
            if (n != 1) continue;
            Vec3 p = at[e.first], q = at[e.second];
            if (p.y > c.below || q.y > c.below) continue;
            bool hem = false;
            for (float h : c.hems) hem |= std::fabs(p.y - h) < 1e-3f && std::fabs(q.y - h) < 1e-3f;
            EXPECT_TRUE(hem) << p.x << "," << p.y << "," << p.z << " - " << q.x << "," << q.y << "," << q.z;
            onHem += hem;
        }
        EXPECT_GT(onHem, 20);
    }
}
