#pragma once
// The procedural heroine / rival figure: a skinned body mesh on a skeleton of bone entities, with
// hair and shoe variants. Bone names (fixed; animation and growth address them by name):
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
#include <string_view>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class SkinnedMeshRenderer;
class MeshRenderer;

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
}  // namespace BodyBones

inline constexpr int ThinBlendShape = 0;
inline constexpr int GrowBlendShape = 1;
inline constexpr int HairVariantCount = 3;   // 0 bob, 1 ponytail, 2 bun
inline constexpr int ShoeVariantCount = 2;   // 0 trainers, 1 boots

// Meshes in figure space, skinned to the bones above (bind poses included).
std::shared_ptr<Mesh> BuildBodyMesh();
std::shared_ptr<Mesh> BuildShoesMesh(int variant);
// In the space of the head bone.
std::shared_ptr<Mesh> BuildHairMesh(int variant);

// Builds the figure under its entity when it awakes (unless a "hips" child already exists):
// the bone entities, "Body" (SkinnedMeshRenderer), "Shoes_<k>" (one SkinnedMeshRenderer per variant)
// and "Hair_<k>" under the head bone (one MeshRenderer per variant). Only the chosen variants are
// active; -1 shows none.
class BodyFigure : public Component {
public:
    void Reflect(Fields& f) override;  // "hair", "shoes", "bodyMaterial", "hairMaterial", "shoesMaterial"

    void SetHair(int variant);
    void SetShoes(int variant);
    int Hair() const { return hair_; }
    int Shoes() const { return shoes_; }

    SkinnedMeshRenderer* Body() const;
    Entity* Bone(std::string_view name) const;
    Entity* HairEntity(int variant) const;
    SkinnedMeshRenderer* ShoesRenderer(int variant) const;

protected:
    void Awake() override;

private:
    void Build();
    void ApplyVariants();
    int hair_ = 0;
    int shoes_ = 0;
    std::shared_ptr<Material> bodyMaterial_, hairMaterial_, shoesMaterial_;
    Ref<SkinnedMeshRenderer> body_;
    std::array<Ref<Entity>, BodyBones::Count> bones_;
    std::array<Ref<Entity>, HairVariantCount> hairs_;
    std::array<Ref<SkinnedMeshRenderer>, ShoeVariantCount> shoeRenderers_;
};

}  // namespace engine
