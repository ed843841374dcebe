/*
 * Poses a figure's bones from the state its Animator is playing. While enabled it is registered
 * with the AnimationSystem; the first Evaluate binds the bones by name and stores their rest
 * transforms. Each Evaluate then samples the current state, blends in the next one during a
 * cross-fade, and writes the result relative to that rest.
 */
#include "engine/anim/procedural_pose.h"

#include <unordered_set>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ProceduralPose);

namespace {
// Depth-first and including the root itself; with duplicate names the first match wins.
Entity* FindBelow(Entity& root, const char* name) {
    if (root.Name() == name) return &root;
    Transform& t = root.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        if (Entity* e = FindBelow(t.GetChild(i).GetEntity(), name)) return e;
    return nullptr;
}
}  // namespace

void ProceduralPose::Reflect(Fields& f) { f("animator", animator)("hipHeight", hipHeight)("cosmetic", cosmetic); }

void ProceduralPose::OnEnable() {
    // Without a drawn interface a cosmetic figure never registers, and OnDisable then has nothing
    // to undo.
    if (cosmetic && !World::Get().Options().drawInterface) return;
    if (auto* s = World::Get().GetSystem<AnimationSystem>()) {
        s->Add(this);
        registered_ = true;
    }
}

void ProceduralPose::OnDisable() {
    if (!registered_) return;
    // The world may already be gone here, so Current() is checked for null.
    if (auto* w = World::Current())
        if (auto* s = w->GetSystem<AnimationSystem>()) s->Remove(this);
    registered_ = false;
}

int ProceduralPose::BoundBones() const {
    int n = 0;
    for (auto& b : bones_) n += b ? 1 : 0;
    return n;
}

void ProceduralPose::Bind() {
    for (int i = 0; i < kBoneCount; ++i) {
        Entity* e = FindBelow(GetEntity(), BoneName(Bone(i)));
        bones_[i].Reset(e);
        // The rotation held at this moment becomes the base for every pose. Bones that are not
        // found stay empty and are skipped.
        if (e) rest_[i] = e->GetTransform().LocalRotation();
    }
    if (auto& hips = bones_[int(Bone::Hips)]) hipsRest_ = hips->GetTransform().LocalPosition();
    // An assigned animator wins, then one on a parent, then one on a child.
    if (!animator) {
        Animator* a = GetComponentInParent<Animator>();
        if (!a) a = GetComponentInChildren<Animator>(true);
        animator.Reset(a);
    }
    bound_ = true;
}

void ProceduralPose::Sample(int state, float time, PoseSample& out) const {
    // Pose functions write only some bones, so angles from the previous frame would otherwise
    // remain.
    out = {};
    const AnimatorController* c = animator->Controller();
    const AnimatorStateDef& def = c->states[state];
    PoseFunction f = FindPose(def.PoseName());
    if (!f) {
        // Shared by all figures: one warning per pose name.
        static std::unordered_set<std::string> warned;
        if (warned.insert(def.PoseName()).second)
            Log::Warning("ProceduralPose: no pose \"" + def.PoseName() + "\" (state \"" + def.name + "\"), standing idle");
        f = FindPose("Idle");
    }
    PoseInput in;
    in.time = time;
    in.loop = def.loop;
    animator->TryGetInteger("Run_id", in.runId);
    animator->TryGetFloat("Run_Speed", in.runSpeed);
    animator->TryGetInteger("Hit_Num", in.hitNum);
    f(in, out);
}

void ProceduralPose::Evaluate() {
    // Until an Animator is found, each call searches again.
    if (!bound_ || !animator) Bind();
    if (!animator || !animator->Controller() || animator->Current().state < 0) return;
    Sample(animator->Current().state, animator->Current().time, pose_);
    if (animator->IsInTransition()) {
        PoseSample next;
        Sample(animator->Next().state, animator->Next().time, next);
        BlendPoses(pose_, next, animator->BlendWeight());
    }
    for (int i = 0; i < kBoneCount; ++i) {
        Entity* e = bones_[i].Get();
        if (!e) continue;
        // Pre-multiplied: the pose turns the bone in its parent's frame, whatever its rest rotation.
        e->GetTransform().SetLocalRotation(Math::Euler(pose_.euler[i]) * rest_[i]);
    }
    // Pose offsets are in hip heights: -0.3 with a hipHeight of 0.9 lowers the hips by 0.27.
    if (Entity* hips = bones_[int(Bone::Hips)].Get())
        hips->GetTransform().SetLocalPosition(hipsRest_ + pose_.hips * hipHeight);
}

}  // namespace engine
