#pragma once
// The procedural heroine / rival figure: a skinned body mesh on a skeleton of bone entities, dressed
// in clothes (engine/render/garments.h). Bone names (fixed; animation and growth address them by name):
//
//   hips ─ spine ─ chest ─ neck ─ head
//        │               ├ upperArm_L ─ lowerArm_L ─ hand_L
//        │               └ upperArm_R ─ lowerArm_R ─ hand_R
//        ├ upLeg_L ─ leg_L ─ foot_L      ├ ass_L
//        └ upLeg_R ─ leg_R ─ foot_R      └ ass_R
//
// Rest pose: standing, facing +z, arms hanging down, every bone's local rotation the identity; a
// bone's local position is the vector from its parent (below). Her left is -x. The behind is at -z.
// Blend shape 0 "thin" makes the behind thinner, blend shape 1 "grow" bigger (weights 0..400).
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/garments.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class SkinnedMeshRenderer;
class MeshRenderer;
class Renderer;

namespace BodyBones {
inline constexpr std::array<const char*, 19> Names = {
    "hips",       "spine",      "chest",  "neck",       "head",       "upperArm_L", "lowerArm_L",
    "hand_L",     "upperArm_R", "lowerArm_R", "hand_R", "upLeg_L",    "leg_L",      "foot_L",
    "upLeg_R",    "leg_R",      "foot_R", "ass_L",      "ass_R"};
inline constexpr int Count = static_cast<int>(Names.size());
int Index(std::string_view name);  // -1 when unknown
int Parent(int bone);              // -1 for hips (child of the figure root)
Vec3 RestLocalPosition(int bone);
Vec3 RestPosition(int bone);  // in figure space
// Mesh space to each bone's rest space (a skinned figure mesh's bind poses).
std::vector<Mat4> BindPoses();
}  // namespace BodyBones

// The rigid pieces the body is made of, each bound to one bone. Clothes are shells of the same pieces,
// so whatever a piece of clothing covers stays covered however the body moves.
namespace BodyParts {
enum class Shape { Ellipsoid, Limb };
struct Part {
    std::string name;
    int bone;
    Shape shape;
    Vec3 centre;         // ellipsoid centre, or the limb's start, in figure space
    Vec3 radii;          // ellipsoid
    Vec3 end;            // limb end
    float radius;        // limb
    int segments, rings;
    // The piece's surface grown by `inflate` on every side, in figure space.
    std::shared_ptr<Mesh> Surface(float inflate, int segments = 0, int rings = 0) const;
};
const std::vector<Part>& All();
const Part& Get(std::string_view name);  // an unknown name is a programming error (aborts)
bool IsButtock(const Part& part);
// Blend-shape offsets of one vertex of a buttock, or of a shell around it: `out` is the vertex's
// offset from the buttock's centre, `shellScale` the shell's radius over the buttock's. Growing
// pushes the behind out by 45 % per 100 and a little back and down; thinning pulls it in to 45 %.
void ButtockOffsets(const Vec3& out, float shellScale, Vec3& thin, Vec3& grow);
}  // namespace BodyParts

inline constexpr int ThinBlendShape = 0;
inline constexpr int GrowBlendShape = 1;

// A fresh body mesh in figure space, skinned to the bones above (bind poses included).
std::shared_ptr<Mesh> BuildBodyMesh();

// Builds the figure under its entity when it awakes (unless a "hips" child already exists): the bone
// entities, "Body", "Top" and "Bottom" (SkinnedMeshRenderers; the clothes follow the body's blend
// shapes), "Shoes_<k>" (one SkinnedMeshRenderer per style), and under the head bone "Face" and
// "Hair_<k>" (MeshRenderers). Only the chosen hair and shoes are active; -1 shows none. A figure
// always wears a top and a bottom. Pieces of clothing with trims draw them in the accent material.
class BodyFigure : public Component {
public:
    // "hair", "shoes", "top", "bottom"; "bodyMaterial", "hairMaterial", "shoesMaterial", "topMaterial",
    // "bottomMaterial", "accentMaterial", "faceMaterial"; "thin" and "grow": the body's blend-shape
    // weights when it is built (display models shown at a size)
    void Reflect(Fields& f) override;

    void SetHair(int style);
    void SetShoes(int style);
    void SetTop(int style);
    void SetBottom(int style);
    int Hair() const { return hair_; }
    int Shoes() const { return shoes_; }
    int Top() const { return top_; }
    int Bottom() const { return bottom_; }
    // The trim colour of every piece; null returns to the authored "accentMaterial".
    void SetAccentMaterial(std::shared_ptr<Material> material);
    const std::shared_ptr<Material>& AccentMaterial() const { return accent_; }

    SkinnedMeshRenderer* Body() const;
    SkinnedMeshRenderer* TopRenderer() const;
    SkinnedMeshRenderer* BottomRenderer() const;
    MeshRenderer* Face() const;
    Entity* Bone(std::string_view name) const;
    Entity* HairEntity(int style) const;
    SkinnedMeshRenderer* ShoesRenderer(int style) const;
    // Every renderer of the figure (body, clothes, face, each hair and shoe style).
    std::vector<Renderer*> Renderers() const;

protected:
    void Awake() override;

private:
    void Build();
    void ApplyVariants();
    int hair_ = 0, shoes_ = 0, top_ = 0, bottom_ = 0;
    float thin_ = 0, grow_ = 0;
    std::shared_ptr<Material> bodyMaterial_, hairMaterial_, shoesMaterial_, topMaterial_, bottomMaterial_;
    std::shared_ptr<Material> accentMaterial_, faceMaterial_;
    std::shared_ptr<Material> accent_;  // the accent worn now
    Ref<SkinnedMeshRenderer> body_, topRenderer_, bottomRenderer_;
    Ref<MeshRenderer> face_;
    std::array<Ref<Entity>, BodyBones::Count> bones_;
    std::array<Ref<Entity>, HairStyleCount> hairs_;
    std::array<Ref<SkinnedMeshRenderer>, ShoeStyleCount> shoeRenderers_;
};

}  // namespace engine
