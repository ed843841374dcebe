#pragma once
// Hand-made poses of the primitive body figure: each pose maps the normalised time of its state
// (and the running style) to bone angles. Angles are Euler degrees in the parent's frame
// (x: a positive angle swings a hanging limb backward and tips the torso forward; z: a positive
// angle swings a hanging limb toward +x); the hips offset is in hip heights.
#include <string>

#include "engine/core/math.h"

namespace engine {

enum class Bone {
    Hips, Spine, Chest, Neck, Head,
    UpperArmL, LowerArmL, HandL, UpperArmR, LowerArmR, HandR,
    UpLegL, LegL, FootL, UpLegR, LegR, FootR,
    AssL, AssR,
    Count
};
inline constexpr int kBoneCount = int(Bone::Count);
// The bone entity names, in Bone order.
const char* BoneName(Bone b);

struct PoseSample {
    Vec3 euler[kBoneCount]{};
    Vec3 hips{0, 0, 0};
    Vec3& operator[](Bone b) { return euler[int(b)]; }
};

struct PoseInput {
    float time = 0;      // normalised state time, unwrapped
    bool loop = true;
    int runId = 0;       // running style
    float runSpeed = 1;  // running speed parameter (amplitude)
    int hitNum = 0;      // strength of a hit, 0..2
};

using PoseFunction = void (*)(const PoseInput&, PoseSample&);
// The pose of that name (Idle, Walk, Run, Sneak, Jump, Land, Trampoline, Fall, HitFall, StandUp,
// FallFront, FallFrontStandUp, Roll, BeamWalk, BeamFallLeft, BeamFallRight, Slide, Punch, BumpLeft,
// BumpRight, Hit, HitLeft, HitRight, SexyDance, Jiggle, Win, Stuck, StrafeLeft, StrafeRight), or null.
PoseFunction FindPose(const std::string& name);

// a + (b - a) * w per angle, along the shorter way round.
void BlendPoses(PoseSample& a, const PoseSample& b, float w);

}  // namespace engine
