/*
 * Builds a figure from a table of bones and a list of simple solids. The table gives the rest
 * positions, the solids are placed at those positions and bound to one bone each, and their
 * surfaces are joined into the skinned body mesh. When the component awakes it creates or finds
 * the bone entities first, then hangs body, clothes, shoes, face and hair on them, and last
 * switches on the chosen hair and shoes. Later style and accent changes reuse the renderers found
 * then, so they rely on that build having run.
 */
#include "engine/render/body_mesh.h"

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BodyFigure);

namespace BodyBones {
namespace {
// A parent of -1 marks the root. In the table each parent stands before its children, which
// RestPosition does not need but Build does when it creates the entities in order.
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

// Exact, case-sensitive match. The result indexes the rest table, the bind poses, the bone weights
// and the figure's bone references alike, so their order must stay the same.
int Index(std::string_view name) {
    for (int i = 0; i < Count; ++i)
        if (name == Names[static_cast<std::size_t>(i)]) return i;
    return -1;
}
// `at` throws for an index outside the table; -1 becomes a huge unsigned number and throws too.
int Parent(int bone) { return rest.at(static_cast<std::size_t>(bone)).parent; }
Vec3 RestLocalPosition(int bone) { return rest.at(static_cast<std::size_t>(bone)).local; }
// Adding up the offsets to the root is enough because no bone is rotated at rest. For the head the
// heights are 0.08 + 0.20 + 0.17 + 0.10 + 0.95 = 1.50.
Vec3 RestPosition(int bone) {
    Vec3 p{0, 0, 0};
    for (int b = bone; b >= 0; b = Parent(b)) p += RestLocalPosition(b);
    return p;
}
std::vector<Mat4> BindPoses() {
    std::vector<Mat4> poses;
    // With no rest rotation, the inverse of a bone's rest transform is just the opposite move: the
    // head's pose shifts a point at height 1.50 to 0.
    for (int i = 0; i < Count; ++i) poses.push_back(glm::translate(Mat4(1.0f), -RestPosition(i)));
    return poses;
}
}  // namespace BodyBones

namespace BodyParts {
namespace {
int B(const char* name) { return BodyBones::Index(name); }
Vec3 At(const char* bone, const Vec3& offset = {0, 0, 0}) { return BodyBones::RestPosition(B(bone)) + offset; }

// `offset` is measured from the bone's joint, while the stored centre is in figure space.
Part Blob(std::string name, const std::string& bone, const Vec3& offset, const Vec3& radii, int segments = 20,
          int rings = 12) {
    return {std::move(name), B(bone.c_str()), Shape::Ellipsoid, At(bone.c_str(), offset), radii, {}, 0, segments, rings};
}
// The limb is named after and bound to the bone it starts at, and reaches to the joint of the next
// one, so "upperArm_L" ends where lowerArm_L begins.
Part Limb(const std::string& from, const std::string& to, float radius) {
    return {from, B(from.c_str()), Shape::Limb, At(from.c_str()), {}, At(to.c_str()), radius, 14, 4};
}

std::vector<Part> MakeParts() {
    std::vector<Part> p = {
        Blob("hips", "hips", {0, 0, 0}, {0.165f, 0.12f, 0.12f}),
        Blob("belly", "spine", {0, 0.04f, 0}, {0.13f, 0.13f, 0.1f}),
        Blob("chest", "chest", {0, 0.08f, 0}, {0.165f, 0.15f, 0.11f}),
        Blob("breast_L", "chest", {-0.06f, 0.09f, 0.07f}, {0.08f, 0.07f, 0.075f}),
        Blob("breast_R", "chest", {0.06f, 0.09f, 0.07f}, {0.08f, 0.07f, 0.075f}),
        {"neck", B("neck"), Shape::Limb, At("neck", {0, -0.005f, 0}), {}, At("neck", {0, 0.065f, 0}), 0.045f, 12, 3},
        Blob("head", "head", {0, 0.12f, 0.005f}, {0.11f, 0.125f, 0.115f}),
    };
    // The suffix completes both the part name and the bone name, so both sides share the same
    // sizes and are mirrored only by the bone table.
    for (std::string side : {"_L", "_R"}) {
        p.push_back(Limb("upperArm" + side, "lowerArm" + side, 0.045f));
        p.push_back(Limb("lowerArm" + side, "hand" + side, 0.038f));
        p.push_back(Blob("hand" + side, "hand" + side, {0, -0.06f, 0}, {0.03f, 0.07f, 0.045f}));
        p.push_back(Limb("upLeg" + side, "leg" + side, 0.078f));
        p.push_back(Limb("leg" + side, "foot" + side, 0.055f));
        p.push_back(Blob("foot" + side, "foot" + side, {0, -0.02f, 0.05f}, {0.05f, 0.04f, 0.11f}));
    }
    p.push_back(Blob("ass_L", "ass_L", {0, 0, 0}, Vec3(0.105f), 20, 14));
    p.push_back(Blob("ass_R", "ass_R", {0, 0, 0}, Vec3(0.105f), 20, 14));
    return p;
}
}  // namespace

// Built once on first use and not changed afterwards, so references returned by Get stay valid.
const std::vector<Part>& All() {
    static const std::vector<Part> parts = MakeParts();
    return parts;
}

const Part& Get(std::string_view name) {
    for (const Part& p : All())
        if (name == p.name) return p;
    Log::Error("body: no part named " + std::string(name));
    std::abort();
}

// Goes by the bone, not the part's name: another part bound to one of these bones would get the
// blend shapes too.
bool IsButtock(const Part& part) { return part.bone == B("ass_L") || part.bone == B("ass_R"); }

std::shared_ptr<Mesh> Part::Surface(float inflate, int segs, int rngs) const {
    // Zero or less means the part's own detail, so a caller can override segments and rings
    // separately.
    int s = segs > 0 ? segs : segments, r = rngs > 0 ? rngs : rings;
    auto mesh = std::make_shared<Mesh>();
    if (shape == Shape::Ellipsoid) {
        AppendMesh(*mesh, *Primitives::Ellipsoid(radii + Vec3(inflate), s, r), glm::translate(Mat4(1.0f), centre));
    } else {
        // A capsule whose hemispheres sit on both joints.
        Vec3 d = end - centre;
        // Inflating widens the radius and, through `rad * 2` below, lengthens the capsule by the
        // same amount at each end. An upper arm of length 0.27 and radius 0.045 gives 0.27 + 0.09
        // = 0.36 overall.
        float len = glm::length(d), rad = radius + inflate;
        // Read right to left: turn the capsule from the up axis to the limb's direction, then move
        // it to the midpoint of the two joints.
        Mat4 m = glm::translate(Mat4(1.0f), (centre + end) * 0.5f) *
                 glm::mat4_cast(Math::FromToRotation(Math::Up, Math::Normalized(d)));
        AppendMesh(*mesh, *Primitives::Capsule(len + rad * 2, rad, s, r), m);
    }
    return mesh;
}

void ButtockOffsets(const Vec3& out, float shellScale, Vec3& thin, Vec3& grow) {
    Vec3 body = out / shellScale;                     // the body's vertex under this one
    // Rises from 0 at z = 0.05 through 0.5 at the centre to 1 at z = -0.05, so the extra push
    // fades out towards the front. Using the body's vertex gives a shell the same factor as the
    // skin beneath it.
    float back = Math::Clamp01(-body.z / 0.1f + 0.5f);  // the side facing away from the body
    // For the rearmost vertex, out = (0, 0, -0.105), this is +0.05775 + 0.03 = 0.08775 along z, so
    // the surface moves forward into the body.
    thin = -out * 0.55f + Vec3{0, 0, 0.03f};
    // The same vertex with shellScale 1 moves by -0.04725 - 0.035 = -0.08225 along z and drops by
    // 0.01.
    grow = out * 0.45f + Vec3{0, -0.01f, -0.035f} * back;
}
}  // namespace BodyParts

std::shared_ptr<Mesh> BuildBodyMesh() {
    auto body = std::make_shared<Mesh>();
    body->name = "Body";
    // The order must match ThinBlendShape (0) and GrowBlendShape (1), which index this list below.
    body->blendShapes = {{"thin", {}, {}}, {"grow", {}, {}}};
    for (const BodyParts::Part& part : BodyParts::All()) {
        // Taken before the append, so that the loop below covers just this part's vertices.
        auto first = static_cast<std::uint32_t>(body->positions.size());
        AppendMesh(*body, *part.Surface(0), Mat4(1.0f));
        // resize fills only the newly added entries, so earlier parts keep their bone. Each vertex
        // follows one bone at full weight.
        body->boneWeights.resize(body->positions.size(), BoneWeight{static_cast<std::uint16_t>(part.bone), 0, 1, 0});
        if (!BodyParts::IsButtock(part)) continue;
        for (auto i = first; i < body->positions.size(); ++i) {
            Vec3 thin, grow;
            // Surface returns positions in figure space, but the offsets are computed from the
            // part's centre. Scale 1 because this is the body itself, not a shell.
            BodyParts::ButtockOffsets(body->positions[i] - part.centre, 1, thin, grow);
            // Only the affected vertices are stored; an index and its delta must sit at the same
            // place in the two lists.
            body->blendShapes[ThinBlendShape].indices.push_back(i);
            body->blendShapes[ThinBlendShape].deltas.push_back(thin);
            body->blendShapes[GrowBlendShape].indices.push_back(i);
            body->blendShapes[GrowBlendShape].deltas.push_back(grow);
        }
    }
    body->bindPoses = BodyBones::BindPoses();
    body->RecalculateBounds();
    return body;
}

namespace {
std::shared_ptr<Material> Plain(const char* name, const Color& c) {
    auto m = Material::Create(ShaderType::Lit, c);
    m->SetName(name);
    return m;
}
// What a figure wears when its content names no material.
struct Defaults {
    std::shared_ptr<Material> skin = Plain("figure_skin", {0.96f, 0.76f, 0.64f, 1});
    std::shared_ptr<Material> hair = [] {
        auto m = Plain("figure_hair", {0.35f, 0.2f, 0.12f, 1});
        m->doubleSided = true;  // hair pieces are open shells around the head
        return m;
    }();
    std::shared_ptr<Material> shoes = Plain("figure_shoes", {0.95f, 0.95f, 0.95f, 1});
    std::shared_ptr<Material> top = Plain("figure_top", {0.95f, 0.45f, 0.6f, 1});
    std::shared_ptr<Material> bottom = Plain("figure_bottom", {0.25f, 0.35f, 0.7f, 1});
    std::shared_ptr<Material> accent = Plain("figure_accent", {0.97f, 0.97f, 0.97f, 1});
    std::shared_ptr<Material> face = Plain("figure_face", {1, 1, 1, 1});
};
// Created on first use and shared by the figures that fall back on them, so changing one of these
// materials changes it on all of them.
const Defaults& D() {
    static const Defaults d;
    return d;
}

// Main material on sub-mesh 0, the accent on a trim sub-mesh when the mesh has one.
void Dress(Renderer& r, const Mesh& mesh, const std::shared_ptr<Material>& main, const std::shared_ptr<Material>& accent) {
    std::vector<std::shared_ptr<Material>> m = {main};
    // A mesh with a single sub-mesh gets the main material alone. The whole list is replaced,
    // which is why callers dress a renderer again after changing its mesh.
    if (mesh.SubMeshCount() > 1) m.push_back(accent);
    r.SetSharedMaterials(std::move(m));
}
// A material already on the renderer wins over the fallback, so a new style or accent keeps the
// colour the piece has.
std::shared_ptr<Material> MainOf(const Renderer& r, const std::shared_ptr<Material>& fallback) {
    return r.SharedMaterial() ? r.SharedMaterial() : fallback;
}
}  // namespace

void BodyFigure::Reflect(Fields& f) {
    f("hair", hair_)("shoes", shoes_)("top", top_)("bottom", bottom_);
    f("bodyMaterial", bodyMaterial_)("hairMaterial", hairMaterial_)("shoesMaterial", shoesMaterial_);
    f("topMaterial", topMaterial_)("bottomMaterial", bottomMaterial_)("accentMaterial", accentMaterial_);
    f("faceMaterial", faceMaterial_)("thin", thin_)("grow", grow_);
    if (f.Reading() && f.Context()) {
        // Valid styles run from `lo` to `count` - 1. Hair and shoes pass -1 as `lo` because they
        // may be left off.
        auto check = [&](const char* what, int v, int lo, int count) {
            if (v < lo || v >= count)
                f.Context()->Error(std::string(what) + " style out of range: " + std::to_string(v) + " (" +
                                   std::to_string(lo) + ".." + std::to_string(count - 1) + ")");
        };
        check("hair", hair_, -1, HairStyleCount);
        check("shoes", shoes_, -1, ShoeStyleCount);
        check("top", top_, 0, TopStyleCount);
        check("bottom", bottom_, 0, BottomStyleCount);
    }
}

// Build must come first: it fills the references that ApplyVariants switches on and off.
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
            // Climbs from the bone to the root and puts each name in front, giving for instance
            // "hips/spine/chest/neck/head".
            for (int b = i; b >= 0; b = BodyBones::Parent(b))
                path = std::string(BodyBones::Names[static_cast<std::size_t>(b)]) + (path.empty() ? "" : "/" + path);
            if (Transform* t = root.Find(path)) bones_[static_cast<std::size_t>(i)] = &t->GetEntity();
        }
    } else {
        for (int i = 0; i < BodyBones::Count; ++i) {
            int p = BodyBones::Parent(i);
            // The parent's reference is already filled because parents precede children in the
            // table; hips goes directly under the figure's entity.
            Entity* parent = p < 0 ? &GetEntity() : bones_[static_cast<std::size_t>(p)].Get();
            Entity* bone = world.CreateEntity(BodyBones::Names[static_cast<std::size_t>(i)], parent);
            bone->SetLayer(GetEntity().Layer());
            bone->GetTransform().SetLocalPosition(BodyBones::RestLocalPosition(i));
            bones_[static_cast<std::size_t>(i)] = bone;
        }
    }
    // Must be settled before the first Dress call below, which hands it to pieces with trims.
    accent_ = accentMaterial_ ? accentMaterial_ : D().accent;
    // Kept in bone-index order, since the vertices' bone weights and the bind poses refer to bones
    // by that index.
    std::vector<Ref<Entity>> boneRefs(bones_.begin(), bones_.end());
    // Finds the child before creating it, so building over an existing figure reuses its pieces
    // instead of doubling them.
    auto child = [&](const std::string& name, Entity* parent) {
        if (Transform* t = parent->GetTransform().Find(name)) return &t->GetEntity();
        Entity* e = world.CreateEntity(name, parent);
        e->SetLayer(GetEntity().Layer());
        return e;
    };
    // A mesh already on the renderer is kept, but the bones are set each time so that the piece
    // follows the skeleton gathered above.
    auto skinned = [&](const std::string& name, std::shared_ptr<const Mesh> mesh) {
        auto* r = child(name, &GetEntity())->GetComponent<SkinnedMeshRenderer>();
        if (!r) r = child(name, &GetEntity())->AddComponent<SkinnedMeshRenderer>();
        if (!r->SharedMesh()) r->SetSharedMesh(std::move(mesh));
        r->SetBones(boneRefs);
        return r;
    };
    // For pieces that move with their parent entity as a whole and so need no bones.
    auto rigid = [&](const std::string& name, Entity* parent, std::shared_ptr<const Mesh> mesh) {
        Entity* e = child(name, parent);
        auto* r = e->GetComponent<MeshRenderer>();
        if (!r) r = e->AddComponent<MeshRenderer>();
        if (!r->DrawMesh()) r->SetMesh(std::move(mesh));
        return r;
    };

    SkinnedMeshRenderer* body = skinned("Body", SharedBodyMesh());
    // The authored material comes first, then one already on the renderer, then the default skin.
    if (!body->SharedMaterial() || bodyMaterial_) body->SetSharedMaterial(bodyMaterial_ ? bodyMaterial_ : D().skin);
    body_ = body;
    // Zero sets nothing, so a weight the renderer already has is left alone.
    if (thin_ > 0) body->SetBlendShapeWeight(ThinBlendShape, thin_);
    if (grow_ > 0) body->SetBlendShapeWeight(GrowBlendShape, grow_);
    topRenderer_ = skinned("Top", TopMesh(top_));
    bottomRenderer_ = skinned("Bottom", BottomMesh(bottom_));
    // The clothes take their weights from the body, so it has to be built before them.
    for (SkinnedMeshRenderer* clothes : {topRenderer_.Get(), bottomRenderer_.Get()}) clothes->SetBlendShapeSource(body);
    Dress(*topRenderer_, *topRenderer_->SharedMesh(), topMaterial_ ? topMaterial_ : MainOf(*topRenderer_, D().top), accent_);
    Dress(*bottomRenderer_, *bottomRenderer_->SharedMesh(),
          bottomMaterial_ ? bottomMaterial_ : MainOf(*bottomRenderer_, D().bottom), accent_);
    // Each style gets its own renderer now, so changing shoes later only switches entities on and
    // off.
    for (int k = 0; k < ShoeStyleCount; ++k) {
        auto* s = skinned("Shoes_" + std::to_string(k), ShoesMesh(k));
        Dress(*s, *s->SharedMesh(), shoesMaterial_ ? shoesMaterial_ : MainOf(*s, D().shoes), accent_);
        shoeRenderers_[static_cast<std::size_t>(k)] = s;
    }
    Entity* head = bones_[static_cast<std::size_t>(BodyBones::Index("head"))].Get();
    MeshRenderer* face = rigid("Face", head, FaceMesh());
    face->SetSharedMaterial(faceMaterial_ ? faceMaterial_ : MainOf(*face, D().face));
    face->castShadows = false;  // too small to shade anything, and it would speckle her cheeks
    face_ = face;
    for (int k = 0; k < HairStyleCount; ++k) {
        MeshRenderer* r = rigid("Hair_" + std::to_string(k), head, HairMesh(k));
        Dress(*r, *r->DrawMesh(), hairMaterial_ ? hairMaterial_ : MainOf(*r, D().hair), accent_);
        hairs_[static_cast<std::size_t>(k)] = &r->GetEntity();
    }
}

// A style of -1 equals no `k`, so all entities of that kind go inactive.
void BodyFigure::ApplyVariants() {
    for (int k = 0; k < HairStyleCount; ++k)
        if (Entity* h = hairs_[static_cast<std::size_t>(k)].Get()) h->SetActive(k == hair_);
    for (int k = 0; k < ShoeStyleCount; ++k)
        if (auto* s = shoeRenderers_[static_cast<std::size_t>(k)].Get()) s->GetEntity().SetActive(k == shoes_);
}

// Out-of-range styles are clamped, not refused: -5 becomes -1, which shows no hair, and a number
// too high picks the last style.
void BodyFigure::SetHair(int style) {
    hair_ = Math::Clamp(style, -1, HairStyleCount - 1);
    ApplyVariants();
}

void BodyFigure::SetShoes(int style) {
    shoes_ = Math::Clamp(style, -1, ShoeStyleCount - 1);
    ApplyVariants();
}

// Unlike hair and shoes, a top has one renderer whose mesh is swapped. Before the figure is built
// there is no renderer, so only the number is stored and Build uses it.
void BodyFigure::SetTop(int style) {
    top_ = Math::Clamp(style, 0, TopStyleCount - 1);
    if (auto* r = topRenderer_.Get()) {
        r->SetSharedMesh(TopMesh(top_));
        // Needed after each swap because the new mesh may differ in having a trim sub-mesh.
        Dress(*r, *r->SharedMesh(), MainOf(*r, D().top), accent_);
    }
}

void BodyFigure::SetBottom(int style) {
    bottom_ = Math::Clamp(style, 0, BottomStyleCount - 1);
    if (auto* r = bottomRenderer_.Get()) {
        r->SetSharedMesh(BottomMesh(bottom_));
        Dress(*r, *r->SharedMesh(), MainOf(*r, D().bottom), accent_);
    }
}

void BodyFigure::SetAccentMaterial(std::shared_ptr<Material> material) {
    // Null falls back to the authored accent, and to the default when none was authored.
    accent_ = material ? std::move(material) : (accentMaterial_ ? accentMaterial_ : D().accent);
    for (Renderer* r : Renderers()) {
        // Body and face are not dressed with an accent in Build either, so their materials stay
        // untouched.
        if (r == face_.Get() || r == body_.Get()) continue;
        auto mesh = r->DrawMesh();
        // Skinned pieces are judged by their shared mesh, the same one Build and the setters pass
        // to Dress.
        if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(r)) mesh = s->SharedMesh();
        if (mesh) Dress(*r, *mesh, MainOf(*r, nullptr), accent_);
    }
}

SkinnedMeshRenderer* BodyFigure::Body() const { return body_.Get(); }
SkinnedMeshRenderer* BodyFigure::TopRenderer() const { return topRenderer_.Get(); }
SkinnedMeshRenderer* BodyFigure::BottomRenderer() const { return bottomRenderer_.Get(); }
MeshRenderer* BodyFigure::Face() const { return face_.Get(); }

// Null for an unknown name, and also when the bone's reference is empty, as before the figure is
// built.
Entity* BodyFigure::Bone(std::string_view name) const {
    int i = BodyBones::Index(name);
    return i < 0 ? nullptr : bones_[static_cast<std::size_t>(i)].Get();
}

Entity* BodyFigure::HairEntity(int style) const {
    return style >= 0 && style < HairStyleCount ? hairs_[static_cast<std::size_t>(style)].Get() : nullptr;
}

SkinnedMeshRenderer* BodyFigure::ShoesRenderer(int style) const {
    return style >= 0 && style < ShoeStyleCount ? shoeRenderers_[static_cast<std::size_t>(style)].Get() : nullptr;
}

// Unset references are skipped, so the list is empty before the build. Inactive hair and shoe
// styles are included, which lets SetAccentMaterial recolour them before they are shown.
std::vector<Renderer*> BodyFigure::Renderers() const {
    std::vector<Renderer*> all;
    for (Renderer* r : {static_cast<Renderer*>(body_.Get()), static_cast<Renderer*>(topRenderer_.Get()),
                        static_cast<Renderer*>(bottomRenderer_.Get()), static_cast<Renderer*>(face_.Get())})
        if (r) all.push_back(r);
    for (auto& s : shoeRenderers_)
        if (s) all.push_back(s.Get());
    for (auto& h : hairs_)
        if (h)
            if (auto* r = h->GetComponent<Renderer>()) all.push_back(r);
    return all;
}

}  // namespace engine
