#pragma once
// Poses a body figure from its animator: finds the bones by name below its entity (hips, spine, ...,
// ass_L, ass_R), and every frame after the animators sets their local rotations (and the hips' local
// position) from the pose of the playing state, blended across cross-fades. Works on any entity tree
// that has those names; missing bones are skipped.
#include "engine/anim/pose_library.h"
#include "engine/content/fields.h"
#include "engine/core/component.h"

namespace engine {

class Animator;

class ProceduralPose : public Component {
public:
    void Reflect(Fields& f) override;

    Ref<Animator> animator;   // found on this entity, its parents or its children when not set
    float hipHeight = 1;      // length unit of the hips' offsets
    // Only seen: nothing in play reads this figure's bones (a fan by the road), so a world whose
    // frames nobody sees (WorldOptions::drawInterface off) leaves it in its rest pose.
    bool cosmetic = false;

    // Evaluates and applies this frame's pose (called by the animation system).
    void Evaluate();
    // The pose before it is applied, for inspection.
    const PoseSample& LastPose() const { return pose_; }
    int BoundBones() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Bind();
    void Sample(int state, float time, PoseSample& out) const;

    Ref<Entity> bones_[kBoneCount];
    Quat rest_[kBoneCount];
    Vec3 hipsRest_{0, 0, 0};
    bool bound_ = false;
    bool registered_ = false;
    PoseSample pose_;
};

}  // namespace engine
