/*
 * Tests the figure's skeleton and variants, the two blend shapes of its body mesh, and skinned
 * drawing. The shape tests call ApplyBlendShapes directly on the mesh, while the skinning tests go
 * through a renderer, which combines bone transforms with shape weights. Shaped and posed results
 * are compared with rest positions, so those have to be captured before a bone or weight is
 * changed. The last test uses a three-vertex mesh of its own to cover both ways of drawing.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/world.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "support/test_world.h"

using namespace engine;

namespace {
BodyFigure& MakeFigure(World& w) {
    Entity* e = w.CreateEntity("Heroine");
    return *e->AddComponent<BodyFigure>();
}

// A set drops order and duplicates, so comparing two shapes compares just which vertices they
// move.
std::set<std::uint32_t> Affected(const Mesh& m, int shape) {
    const auto& s = m.blendShapes[static_cast<std::size_t>(shape)];
    return {s.indices.begin(), s.indices.end()};
}
}  // namespace

TEST(BodyFigure, BuildsTheNamedSkeleton) {
    test::TestWorld tw;
    BodyFigure& f = MakeFigure(tw.World());
    for (int i = 0; i < BodyBones::Count; ++i) {
        const char* name = BodyBones::Names[static_cast<std::size_t>(i)];
        SCOPED_TRACE(name);
        Entity* bone = f.Bone(name);
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->Name(), name);
        int parent = BodyBones::Parent(i);
        Entity& expected = parent < 0 ? f.GetEntity() : *f.Bone(BodyBones::Names[static_cast<std::size_t>(parent)]);
        EXPECT_EQ(&bone->GetTransform().Parent()->GetEntity(), &expected);
    }
    EXPECT_EQ(f.Bone("ass_L")->GetTransform().Parent()->GetEntity().Name(), "hips");
    EXPECT_EQ(f.Bone("ass_R")->GetTransform().Parent()->GetEntity().Name(), "hips");
    ASSERT_NE(f.Body(), nullptr);
    EXPECT_EQ(f.Body()->BlendShapeCount(), 2);
    EXPECT_EQ(f.Body()->FindBone("upLeg_L"), f.Bone("upLeg_L"));
    EXPECT_EQ(f.GetTransform().Find("hips/spine/chest/neck/head/Hair_0")->GetEntity().Name(), "Hair_0");
}

TEST(BodyFigure, ShowsOnlyTheChosenVariants) {
    test::TestWorld tw;
    BodyFigure& f = MakeFigure(tw.World());
    struct Case {
        int hair, shoes;
    };
    // Each case runs on the figure left by the one before, so {2, 1} also proves that style 0 is
    // hidden again. -1 matches no style and hides them all.
    for (Case c : {Case{0, 0}, Case{2, 1}, Case{-1, -1}, Case{1, -1}}) {
        f.SetHair(c.hair);
        f.SetShoes(c.shoes);
        for (int k = 0; k < HairStyleCount; ++k) EXPECT_EQ(f.HairEntity(k)->ActiveSelf(), k == c.hair) << k;
        for (int k = 0; k < ShoeStyleCount; ++k) EXPECT_EQ(f.ShoesRenderer(k)->GetEntity().ActiveSelf(), k == c.shoes) << k;
    }
}

TEST(BlendShapes, GrowAndThinMoveOnlyTheBehind) {
    auto mesh = BuildBodyMesh();
    ASSERT_EQ(mesh->blendShapes.size(), 2u);
    EXPECT_EQ(mesh->blendShapes[ThinBlendShape].name, "thin");
    EXPECT_EQ(mesh->blendShapes[GrowBlendShape].name, "grow");
    auto grow = Affected(*mesh, GrowBlendShape);
    // Both shapes must touch the same vertices, as `grow` stands for either of them in the checks
    // below.
    EXPECT_EQ(grow, Affected(*mesh, ThinBlendShape));
    // Every affected vertex belongs to a buttock bone.
    int assL = BodyBones::Index("ass_L"), assR = BodyBones::Index("ass_R");
    for (auto i : grow) EXPECT_TRUE(mesh->boneWeights[i].bone0 == assL || mesh->boneWeights[i].bone0 == assR);

    Vec3 centre = BodyBones::RestPosition(assL);
    // Farthest distance from the left bone's rest position. Vertices of the right side are left
    // out because they lie around another centre and would inflate the result.
    auto radius = [&](const std::vector<Vec3>& p) {
        float r = 0;
        for (auto i : grow)
            if (mesh->boneWeights[i].bone0 == assL) r = std::max(r, glm::length(p[i] - centre));
        return r;
    };
    std::vector<Vec3> rest, shaped;
    // Weights are given in shape index order, thin before grow; all zero yields the unshaped
    // positions the cases are measured against.
    ApplyBlendShapes(*mesh, {0, 0}, rest);
    float r0 = radius(rest);
    struct Case {
        float thin, grow;
        float minRatio, maxRatio;
    };
    for (Case c : {Case{0, 100, 1.4f, 2.0f}, Case{0, 400, 3.0f, 4.6f}, Case{100, 0, 0.4f, 0.8f}}) {
        ApplyBlendShapes(*mesh, {c.thin, c.grow}, shaped);
        // A ratio of 1 means no change: if r0 were 0.1, a grow weight of 100 would have to give a
        // radius between 0.14 and 0.2.
        float ratio = radius(shaped) / r0;
        EXPECT_GT(ratio, c.minRatio) << c.thin << " " << c.grow;
        EXPECT_LT(ratio, c.maxRatio) << c.thin << " " << c.grow;
        // Exact equality can be asked for here: a vertex the shapes don't list gets no offset, so
        // not even rounding may shift it.
        for (std::size_t i = 0; i < shaped.size(); ++i)
            if (!grow.count(static_cast<std::uint32_t>(i))) {
                ASSERT_EQ(shaped[i], rest[i]) << i;
            }
    }
    // Weights scale the offsets linearly: 400 goes four times as far as 100.
    std::vector<Vec3> at100, at400;
    ApplyBlendShapes(*mesh, {0, 100}, at100);
    ApplyBlendShapes(*mesh, {0, 400}, at400);
    for (auto i : grow) ASSERT_LT(glm::length((at400[i] - rest[i]) - 4.0f * (at100[i] - rest[i])), 1e-5f) << i;
    // Growing pushes the behind backwards (-z).
    ApplyBlendShapes(*mesh, {0, 200}, shaped);
    float zRest = 0, zGrown = 0;
    for (auto i : grow) {
        zRest = std::min(zRest, rest[i].z);
        zGrown = std::min(zGrown, shaped[i].z);
    }
    EXPECT_LT(zGrown, zRest - 0.05f);
}

TEST(BlendShapes, WeightsAreClampedAndIndexedSafely) {
    test::TestWorld tw;
    SkinnedMeshRenderer& body = *MakeFigure(tw.World()).Body();
    struct Case {
        int index;
        float set, expect;
    };
    // Weights are held to 0..400: 650 is stored as 400 and -20 as 0.
    for (Case c : {Case{0, 50, 50}, Case{1, 400, 400}, Case{1, 650, 400}, Case{0, -20, 0}}) {
        body.SetBlendShapeWeight(c.index, c.set);
        EXPECT_EQ(body.GetBlendShapeWeight(c.index), c.expect);
    }
    // The body has two shapes, so 2 and -1 name none: the writes are ignored and the reads give 0.
    body.SetBlendShapeWeight(2, 80);
    body.SetBlendShapeWeight(-1, 80);
    EXPECT_EQ(body.GetBlendShapeWeight(2), 0);
    EXPECT_EQ(body.GetBlendShapeWeight(-1), 0);
}

TEST(Skinning, BakedVerticesFollowBonesAndShapes) {
    test::TestWorld tw;
    BodyFigure& f = MakeFigure(tw.World());
    f.GetTransform().SetPosition({10, 0, 0});
    SkinnedMeshRenderer& body = *f.Body();
    const Mesh& src = *body.SharedMesh();
    // Copied, so that the second bake cannot change the positions it is compared with.
    std::vector<Vec3> rest(body.BakeMesh().positions);
    // The figure's placement moves every vertex with it.
    for (std::size_t i = 0; i < rest.size(); i += 97) EXPECT_NEAR(rest[i].x, src.positions[i].x + 10, 1e-4);

    // Lifting the left thigh forward swings the left shin and foot, nothing of the right leg.
    f.Bone("upLeg_L")->GetTransform().SetLocalEulerAngles({-80, 0, 0});
    body.SetBlendShapeWeight(GrowBlendShape, 100);
    const Mesh& posed = body.BakeMesh();
    int legL = BodyBones::Index("leg_L"), legR = BodyBones::Index("leg_R"), assR = BodyBones::Index("ass_R");
    for (std::size_t i = 0; i < rest.size(); ++i) {
        int bone = src.boneWeights[i].bone0;
        if (bone == legL) {
            EXPECT_GT(posed.positions[i].z, rest[i].z + 0.15f) << i;
        } else if (bone == legR) {
            // Neither the left thigh nor the grow shape reaches the right shin, so its vertices
            // must match exactly.
            EXPECT_EQ(posed.positions[i], rest[i]) << i;
        }
    }
    bool assMoved = false;
    // ass_R hangs from the hips, not from the lifted thigh, so movement here shows that the shape
    // weight entered the bake.
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (src.boneWeights[i].bone0 == assR && posed.positions[i] != rest[i]) assMoved = true;
    EXPECT_TRUE(assMoved);
}

// Drawing hands the GPU the pose of meshes within its limits (the shared mesh, each bone's matrix
// with its bind pose, the weights the clothes follow); a mesh beyond them is baked on the CPU.
TEST(Skinning, TheGpuDeformsWithinItsLimitsAndTheCpuBakesBeyondThem) {
    test::TestWorld tw;
    Entity* root = tw->CreateEntity("Root");
    root->GetTransform().SetPosition({0, 0, 5});
    Entity* bone = tw->CreateEntity("Bone");
    bone->GetTransform().SetParent(&root->GetTransform(), false);
    // With the root's offset this makes the bone's matrix differ from identity and from the
    // renderer's own, so a mix-up of the matrices would show.
    bone->GetTransform().SetLocalEulerAngles({0, 90, 0});
    struct Case {
        const char* name;
        std::size_t bones, shapes;
        bool withBones, gpu;
    };
    for (const Case& c : {Case{"skinned", 2, 2, true, true}, Case{"shapes only", 1, 1, false, true},
                          Case{"too many bones", SkinPose::MaxBones + 1, 1, true, false},
                          Case{"too many shapes", 2, SkinPose::MaxBlendShapes + 1, true, false}}) {
        SCOPED_TRACE(c.name);
        auto mesh = std::make_shared<Mesh>();
        mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->normals.assign(3, Vec3{0, 0, -1});
        mesh->indices = {0, 1, 2};
        mesh->boneWeights.assign(3, BoneWeight{1, 0, 1, 0});
        mesh->bindPoses.assign(c.bones, Mat4(1.0f));
        for (std::size_t s = 0; s < c.shapes; ++s) mesh->blendShapes.push_back({"s" + std::to_string(s), {1}, {{0, 0, 1}}});
        mesh->RecalculateBounds();
        auto* r = tw->CreateEntity(c.name)->AddComponent<SkinnedMeshRenderer>();
        r->GetTransform().SetParent(&root->GetTransform(), false);
        r->SetSharedMesh(mesh);
        // All slots share one entity, so the bone limit can be passed without creating that many
        // bones.
        if (c.withBones) r->SetBones(std::vector<Ref<Entity>>(c.bones, Ref<Entity>(bone)));
        r->SetBlendShapeWeight(0, 50);
        r->PrepareDraw();
        if (!c.gpu) {
            EXPECT_EQ(r->DrawSkin(), nullptr);
            // Baked vertices are already in world space; the renderer's matrix on top would add
            // the root's z offset of 5 twice.
            EXPECT_EQ(r->DrawMatrix(), Mat4(1.0f));
            EXPECT_EQ(r->DrawMesh()->positions, r->BakeMesh().positions) << "drawn as baked, in world space";
            EXPECT_NE(r->DrawMesh(), mesh);
            continue;
        }
        ASSERT_NE(r->DrawSkin(), nullptr);
        EXPECT_EQ(r->DrawMesh(), mesh) << "the shared mesh itself";
        const SkinPose& pose = *r->DrawSkin();
        // One weight per shape, with 0 for those not set: two shapes give {50, 0}.
        EXPECT_EQ(pose.weights, std::vector<float>(c.shapes == 2 ? std::vector<float>{50, 0} : std::vector<float>{50}));
        if (c.withBones) {
            ASSERT_EQ(pose.bones.size(), c.bones);
            // The bind poses are identity, so bone matrix times bind pose is just the bone's
            // LocalToWorld.
            EXPECT_EQ(pose.bones[1], bone->GetTransform().LocalToWorld());
            EXPECT_EQ(r->DrawMatrix(), Mat4(1.0f)) << "the bones carry it to world space";
        } else {
            EXPECT_TRUE(pose.bones.empty());
            EXPECT_EQ(r->DrawMatrix(), r->GetTransform().LocalToWorld());
        }
    }
}
