#include "engine/render/body_mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BodyFigure);

namespace BodyBones {
namespace {
struct Rest {
    int parent;
    Vec3 local;
};
// Same order as Names.
constexpr std::array<Rest, 19> rest = {{
    {-1, {0, 0.95f, 0}},     // hips
    {0, {0, 0.10f, 0}},      // spine
    {1, {0, 0.17f, 0}},      // chest
    {2, {0, 0.20f, 0}},      // neck
    {3, {0, 0.08f, 0}},      // head
    {2, {-0.17f, 0.15f, 0}}, // upperArm_L
    {5, {0, -0.27f, 0}},     // lowerArm_L
    {6, {0, -0.25f, 0}},     // hand_L
    {2, {0.17f, 0.15f, 0}},  // upperArm_R
    {8, {0, -0.27f, 0}},     // lowerArm_R
    {9, {0, -0.25f, 0}},     // hand_R
    {0, {-0.095f, -0.05f, 0}},  // upLeg_L
    {11, {0, -0.42f, 0}},       // leg_L
    {12, {0, -0.40f, 0}},       // foot_L
    {0, {0.095f, -0.05f, 0}},   // upLeg_R
    {14, {0, -0.42f, 0}},       // leg_R
    {15, {0, -0.40f, 0}},       // foot_R
    {0, {-0.08f, -0.04f, -0.07f}},  // ass_L
    {0, {0.08f, -0.04f, -0.07f}},   // ass_R
}};
}  // namespace

int Index(std::string_view name) {
    for (int i = 0; i < Count; ++i)
        if (name == Names[static_cast<std::size_t>(i)]) return i;
    return -1;
}
int Parent(int bone) { return rest.at(static_cast<std::size_t>(bone)).parent; }
Vec3 RestLocalPosition(int bone) { return rest.at(static_cast<std::size_t>(bone)).local; }
Vec3 RestPosition(int bone) {
    Vec3 p{0, 0, 0};
    for (int b = bone; b >= 0; b = Parent(b)) p += RestLocalPosition(b);
    return p;
}
}  // namespace BodyBones

namespace {
int B(const char* name) { return BodyBones::Index(name); }

std::vector<Mat4> BindPoses() {
    std::vector<Mat4> poses;
    for (int i = 0; i < BodyBones::Count; ++i)
        poses.push_back(glm::translate(Mat4(1.0f), -BodyBones::RestPosition(i)));
    return poses;
}

// A capsule of `radius` from a to b.
Mat4 Segment(const Vec3& a, const Vec3& b) {
    Vec3 d = b - a;
    Mat4 m = glm::translate(Mat4(1.0f), (a + b) * 0.5f);
    return m * glm::mat4_cast(Math::FromToRotation(Math::Up, Math::Normalized(d)));
}

// Appends a part rigidly bound to `bone`; returns the index of its first vertex.
std::uint32_t Part(Mesh& body, const Mesh& part, const Mat4& m, int bone) {
    auto first = static_cast<std::uint32_t>(body.positions.size());
    AppendMesh(body, part, m);
    body.boneWeights.resize(body.positions.size(), BoneWeight{static_cast<std::uint16_t>(bone), 0, 1, 0});
    return first;
}

void Limb(Mesh& body, const char* from, const char* to, float radius) {
    Vec3 a = BodyBones::RestPosition(B(from)), b = BodyBones::RestPosition(B(to));
    float len = glm::length(b - a);
    auto capsule = Primitives::Capsule(len + radius * 2, radius, 14, 4);
    Part(body, *capsule, Segment(a, b), B(from));
}

// Offsets for one buttock: "thin" pulls it in to 45 % of its size, "grow" pushes it out by 45 %
// of its size per 100 and a little backwards and down.
void ButtockShapes(Mesh& body, std::uint32_t first, std::uint32_t end, const Vec3& centre) {
    BlendShape& thin = body.blendShapes[ThinBlendShape];
    BlendShape& grow = body.blendShapes[GrowBlendShape];
    for (std::uint32_t i = first; i < end; ++i) {
        Vec3 out = body.positions[i] - centre;
        float back = Math::Clamp01(-out.z / 0.1f + 0.5f);  // the side facing away from the body
        thin.indices.push_back(i);
        thin.deltas.push_back(-out * 0.55f + Vec3{0, 0, 0.03f});
        grow.indices.push_back(i);
        grow.deltas.push_back(out * 0.45f + Vec3{0, -0.01f, -0.035f} * back);
    }
}
}  // namespace

std::shared_ptr<Mesh> BuildBodyMesh() {
    auto body = std::make_shared<Mesh>();
    body->name = "Body";
    body->blendShapes = {{"thin", {}, {}}, {"grow", {}, {}}};
    auto at = [](const char* bone, const Vec3& offset) {
        return glm::translate(Mat4(1.0f), BodyBones::RestPosition(B(bone)) + offset);
    };
    Part(*body, *Primitives::Ellipsoid({0.165f, 0.12f, 0.12f}), at("hips", {0, 0, 0}), B("hips"));
    Part(*body, *Primitives::Ellipsoid({0.13f, 0.13f, 0.1f}), at("spine", {0, 0.04f, 0}), B("spine"));
    Part(*body, *Primitives::Ellipsoid({0.165f, 0.15f, 0.11f}), at("chest", {0, 0.08f, 0}), B("chest"));
    Part(*body, *Primitives::Ellipsoid({0.08f, 0.07f, 0.075f}), at("chest", {-0.06f, 0.09f, 0.07f}), B("chest"));
    Part(*body, *Primitives::Ellipsoid({0.08f, 0.07f, 0.075f}), at("chest", {0.06f, 0.09f, 0.07f}), B("chest"));
    Part(*body, *Primitives::Capsule(0.16f, 0.045f, 12, 3), at("neck", {0, 0.03f, 0}), B("neck"));
    Part(*body, *Primitives::Ellipsoid({0.11f, 0.125f, 0.115f}), at("head", {0, 0.12f, 0.005f}), B("head"));
    for (const char* side : {"_L", "_R"}) {
        auto n = [side](const char* base) { return std::string(base) + side; };
        Limb(*body, n("upperArm").c_str(), n("lowerArm").c_str(), 0.045f);
        Limb(*body, n("lowerArm").c_str(), n("hand").c_str(), 0.038f);
        Part(*body, *Primitives::Ellipsoid({0.03f, 0.07f, 0.045f}), at(n("hand").c_str(), {0, -0.06f, 0}), B(n("hand").c_str()));
        Limb(*body, n("upLeg").c_str(), n("leg").c_str(), 0.078f);
        Limb(*body, n("leg").c_str(), n("foot").c_str(), 0.055f);
        Part(*body, *Primitives::Ellipsoid({0.05f, 0.04f, 0.11f}), at(n("foot").c_str(), {0, -0.02f, 0.05f}), B(n("foot").c_str()));
    }
    for (const char* bone : {"ass_L", "ass_R"}) {
        Vec3 centre = BodyBones::RestPosition(B(bone));
        std::uint32_t first = Part(*body, *Primitives::Ellipsoid(Vec3(0.105f), 20, 14),
                                   glm::translate(Mat4(1.0f), centre), B(bone));
        ButtockShapes(*body, first, static_cast<std::uint32_t>(body->positions.size()), centre);
    }
    body->bindPoses = BindPoses();
    body->RecalculateBounds();
    return body;
}

std::shared_ptr<Mesh> BuildShoesMesh(int variant) {
    auto shoes = std::make_shared<Mesh>();
    shoes->name = "Shoes_" + std::to_string(variant);
    for (const char* foot : {"foot_L", "foot_R"}) {
        Vec3 p = BodyBones::RestPosition(B(foot));
        if (variant == 1) {
            Part(*shoes, *Primitives::Capsule(0.26f, 0.065f, 14, 4), glm::translate(Mat4(1.0f), p + Vec3{0, 0.07f, 0}), B(foot));
            Part(*shoes, *Primitives::Ellipsoid({0.06f, 0.05f, 0.12f}), glm::translate(Mat4(1.0f), p + Vec3{0, -0.02f, 0.05f}), B(foot));
        } else {
            Part(*shoes, *Primitives::Ellipsoid({0.062f, 0.05f, 0.125f}), glm::translate(Mat4(1.0f), p + Vec3{0, -0.025f, 0.05f}), B(foot));
        }
    }
    shoes->bindPoses = BindPoses();
    shoes->RecalculateBounds();
    return shoes;
}

std::shared_ptr<Mesh> BuildHairMesh(int variant) {
    auto hair = std::make_shared<Mesh>();
    hair->name = "Hair_" + std::to_string(variant);
    auto at = [](const Vec3& p) { return glm::translate(Mat4(1.0f), p); };
    AppendMesh(*hair, *Primitives::Ellipsoid({0.122f, 0.12f, 0.13f}), at({0, 0.15f, -0.015f}));
    if (variant == 0) {
        AppendMesh(*hair, *Primitives::Ellipsoid({0.13f, 0.1f, 0.12f}), at({0, 0.08f, -0.03f}));
    } else if (variant == 1) {
        AppendMesh(*hair, *Primitives::Sphere(0.04f), at({0, 0.18f, -0.13f}));
        AppendMesh(*hair, *Primitives::Capsule(0.3f, 0.045f, 12, 4), Segment({0, 0.17f, -0.15f}, {0, -0.08f, -0.19f}));
    } else {
        AppendMesh(*hair, *Primitives::Sphere(0.075f), at({0, 0.28f, -0.04f}));
    }
    return hair;
}

void BodyFigure::Reflect(Fields& f) {
    f("hair", hair_)("shoes", shoes_)("bodyMaterial", bodyMaterial_)("hairMaterial", hairMaterial_);
    f("shoesMaterial", shoesMaterial_);
    if (f.Reading() && f.Context()) {
        if (hair_ < -1 || hair_ >= HairVariantCount) f.Context()->Error("hair variant out of range: " + std::to_string(hair_));
        if (shoes_ < -1 || shoes_ >= ShoeVariantCount) f.Context()->Error("shoes variant out of range: " + std::to_string(shoes_));
    }
}

void BodyFigure::Awake() {
    Build();
    ApplyVariants();
}

void BodyFigure::Build() {
    Transform& root = GetTransform();
    World& world = World::Get();
    if (root.Find("hips")) {
        // Already built (a copy of a built figure): pick up the parts by name.
        for (int i = 0; i < BodyBones::Count; ++i) {
            std::string path;
            for (int b = i; b >= 0; b = BodyBones::Parent(b))
                path = std::string(BodyBones::Names[static_cast<std::size_t>(b)]) + (path.empty() ? "" : "/" + path);
            if (Transform* t = root.Find(path)) bones_[static_cast<std::size_t>(i)] = &t->GetEntity();
        }
    } else {
        for (int i = 0; i < BodyBones::Count; ++i) {
            int p = BodyBones::Parent(i);
            Entity* parent = p < 0 ? &GetEntity() : bones_[static_cast<std::size_t>(p)].Get();
            Entity* bone = world.CreateEntity(BodyBones::Names[static_cast<std::size_t>(i)], parent);
            bone->SetLayer(GetEntity().Layer());
            bone->GetTransform().SetLocalPosition(BodyBones::RestLocalPosition(i));
            bones_[static_cast<std::size_t>(i)] = bone;
        }
    }
    std::vector<Ref<Entity>> boneRefs(bones_.begin(), bones_.end());
    auto child = [&](const std::string& name, Entity* parent) {
        if (Transform* t = parent->GetTransform().Find(name)) return &t->GetEntity();
        Entity* e = world.CreateEntity(name, parent);
        e->SetLayer(GetEntity().Layer());
        return e;
    };
    auto skinned = [&](Entity* e, std::shared_ptr<Mesh> mesh, const std::shared_ptr<Material>& material) {
        auto* r = e->GetComponent<SkinnedMeshRenderer>();
        if (!r) r = e->AddComponent<SkinnedMeshRenderer>();
        if (!r->SharedMesh()) r->SetSharedMesh(std::move(mesh));
        r->SetBones(boneRefs);
        if (material && !r->SharedMaterial()) r->SetSharedMaterial(material);
        return r;
    };
    body_ = skinned(child("Body", &GetEntity()), BuildBodyMesh(), bodyMaterial_);
    for (int k = 0; k < ShoeVariantCount; ++k)
        shoeRenderers_[static_cast<std::size_t>(k)] =
            skinned(child("Shoes_" + std::to_string(k), &GetEntity()), BuildShoesMesh(k), shoesMaterial_);
    Entity* head = bones_[static_cast<std::size_t>(BodyBones::Index("head"))].Get();
    for (int k = 0; k < HairVariantCount; ++k) {
        Entity* h = child("Hair_" + std::to_string(k), head);
        auto* r = h->GetComponent<MeshRenderer>();
        if (!r) r = h->AddComponent<MeshRenderer>();
        if (!r->DrawMesh()) r->SetMesh(BuildHairMesh(k));
        if (hairMaterial_ && !r->SharedMaterial()) r->SetSharedMaterial(hairMaterial_);
        hairs_[static_cast<std::size_t>(k)] = h;
    }
}

void BodyFigure::ApplyVariants() {
    for (int k = 0; k < HairVariantCount; ++k)
        if (Entity* h = hairs_[static_cast<std::size_t>(k)].Get()) h->SetActive(k == hair_);
    for (int k = 0; k < ShoeVariantCount; ++k)
        if (auto* s = shoeRenderers_[static_cast<std::size_t>(k)].Get()) s->GetEntity().SetActive(k == shoes_);
}

void BodyFigure::SetHair(int variant) {
    hair_ = Math::Clamp(variant, -1, HairVariantCount - 1);
    ApplyVariants();
}

void BodyFigure::SetShoes(int variant) {
    shoes_ = Math::Clamp(variant, -1, ShoeVariantCount - 1);
    ApplyVariants();
}

SkinnedMeshRenderer* BodyFigure::Body() const { return body_.Get(); }

Entity* BodyFigure::Bone(std::string_view name) const {
    int i = BodyBones::Index(name);
    return i < 0 ? nullptr : bones_[static_cast<std::size_t>(i)].Get();
}

Entity* BodyFigure::HairEntity(int variant) const {
    return variant >= 0 && variant < HairVariantCount ? hairs_[static_cast<std::size_t>(variant)].Get() : nullptr;
}

SkinnedMeshRenderer* BodyFigure::ShoesRenderer(int variant) const {
    return variant >= 0 && variant < ShoeVariantCount ? shoeRenderers_[static_cast<std::size_t>(variant)].Get() : nullptr;
}

}  // namespace engine
