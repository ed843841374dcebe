/*
 * Computes body poses from sine waves and easing curves instead of stored keyframes. FindPose
 * looks a name up in the Poses table and hands back a plain function; that function reduces the
 * state time to a phase or a progress and assigns angles to the bones it uses. Bones it leaves
 * alone keep what the sample held, so a pose expects a zeroed sample. Helpers such as Relaxed,
 * Stride and Lie write a base, which later assignments in the same pose may replace or adjust, so
 * their order matters. BlendPoses mixes two finished samples.
 */
#include "engine/anim/pose_library.h"

#include <cmath>
#include <unordered_map>

namespace engine {

namespace {
constexpr float TAU = 2.0f * Math::PI;

// Must stay in the order of Bone, since BoneName indexes it directly. A name too few would leave a
// null pointer at the end.
const char* const kBoneNames[kBoneCount] = {
    "hips", "spine", "chest", "neck", "head",
    "upperArm_L", "lowerArm_L", "hand_L", "upperArm_R", "lowerArm_R", "hand_R",
    "upLeg_L", "leg_L", "foot_L", "upLeg_R", "leg_R", "foot_R",
    "ass_L", "ass_R"};

// Time 2.25 gives 0.25 in a looping state; in one that does not loop, 1.7 gives 1 and the pose
// freezes at its end.
float Phase(const PoseInput& in) { return in.loop ? in.time - std::floor(in.time) : Math::Clamp01(in.time); }
// Ignores `loop`: a one-shot movement runs once and then holds its last pose, even in a looping
// state.
float Progress(const PoseInput& in) { return Math::Clamp01(in.time); }
// Phase and shift are in whole turns: a shift of 0.25 makes a cosine, 0.5 flips the sign. Whole
// cycles join up smoothly where a loop restarts.
float Wave(float phase, float cycles = 1, float shift = 0) { return std::sin(TAU * (phase * cycles + shift)); }
// Eases in and out with zero slope at both ends (0.25 gives about 0.16). Expects 0..1, so callers
// clamp first.
float SmoothStep(float t) { return t * t * (3 - 2 * t); }

// Arms hanging a little away from the body, the base of most poses.
void Relaxed(PoseSample& s, float out = 8) {
    // Left and right take opposite signs because z swings toward +x on both sides; the same holds
    // for mirrored limbs in the poses below.
    s[Bone::UpperArmL].z = -out;
    s[Bone::UpperArmR].z = out;
    s[Bone::LowerArmL].x = s[Bone::LowerArmR].x = -10;
}

// One gait: legs swing in opposition to the arms; the knee folds on the back swing.
struct Gait {
    // Degrees, except `bob`, which is in hip heights. The poses fill this by position, so a field
    // added in the middle would shift every list of numbers.
    float legSwing, knee, armSwing, elbow, lean, bob, roll, yaw, armsOut, legsOut;
};
void Stride(float p, const Gait& g, PoseSample& s) {
    float w = Wave(p);
    s[Bone::UpLegL].x = -g.legSwing * w;
    s[Bone::UpLegR].x = g.legSwing * w;
    // The cosine peaks at p = 0 for the left knee and p = 0.5 for the right, as that thigh passes
    // the middle on its way forward. The constant 5 keeps the knees from locking straight.
    s[Bone::LegL].x = g.knee * std::max(0.0f, Wave(p, 1, 0.25f)) + 5;
    s[Bone::LegR].x = g.knee * std::max(0.0f, -Wave(p, 1, 0.25f)) + 5;
    // The foot takes back 30 % of the thigh's swing: a thigh at -25 gives a foot at 7.5.
    s[Bone::FootL].x = -0.3f * s[Bone::UpLegL].x;
    s[Bone::FootR].x = -0.3f * s[Bone::UpLegR].x;
    s[Bone::UpLegL].z = -g.legsOut;
    s[Bone::UpLegR].z = g.legsOut;
    s[Bone::UpperArmL].x = g.armSwing * w;
    s[Bone::UpperArmR].x = -g.armSwing * w;
    s[Bone::UpperArmL].z = -g.armsOut;
    s[Bone::UpperArmR].z = g.armsOut;
    s[Bone::LowerArmL].x = s[Bone::LowerArmR].x = g.elbow;
    s[Bone::Spine].x = g.lean;
    s[Bone::Hips].z = g.roll * w;
    s[Bone::Hips].y = g.yaw * w;
    // The chest turns against the hips, with 6 degrees that remain even when the gait has no yaw.
    s[Bone::Chest].y = -0.8f * g.yaw * w - 6 * w;
    // Two bounces per cycle, one for each step. Taking off half centres them: a bob of 0.03 moves
    // the hips between -0.015 and 0.015.
    s.hips.y = g.bob * std::fabs(Wave(p)) - g.bob * 0.5f;
    s[Bone::AssL].x = 10 * Wave(p, 2);
    s[Bone::AssR].x = -10 * Wave(p, 2);
}

void Idle(const PoseInput& in, PoseSample& s) {
    float p = Phase(in);
    Relaxed(s);
    s[Bone::Spine].x = 2 * Wave(p);
    s[Bone::Head].x = -2 * Wave(p, 1, 0.2f);
    s[Bone::Hips].z = 3 * Wave(p);
    s[Bone::UpLegL].z = -3;
    s[Bone::UpLegR].z = 3;
    s.hips.y = -0.01f + 0.01f * Wave(p);
}

void Walk(const PoseInput& in, PoseSample& s) { Stride(Phase(in), {25, 35, 20, -15, 3, 0.03f, 4, 6, 6, 0}, s); }

void Run(const PoseInput& in, PoseSample& s) {
    static const Gait styles[] = {
        {35, 60, 35, -80, 10, 0.05f, 3, 5, 10, 0},    // 0: jog
        {50, 85, 55, -90, 16, 0.06f, 2, 4, 8, 0},     // 1: sprint
        {30, 55, 30, -70, 10, 0.07f, 8, 6, 25, 8},    // 2: heavy, wide
        {40, 65, 30, -60, 8, 0.05f, 6, 14, 18, 2},    // 3: sassy, hips swinging
        {25, 45, 25, -60, 12, 0.07f, 12, 8, 35, 10},  // 4: waddle
        {20, 40, 20, -50, 18, 0.08f, 16, 10, 45, 14}, // 5: heaviest waddle
    };
    // A copy, because the table is shared by all figures and the amplitude is scaled below.
    // Unknown styles fall to the nearest end; the upper limit must follow the table's size.
    Gait g = styles[Math::Clamp(in.runId, 0, 5)];
    // Speed 1 leaves the style as written, 0 shrinks it to 0.6, and from 1.75 on it stays at 1.3.
    // Only the size of the swing changes here, not the cadence.
    float a = Math::Clamp(0.6f + 0.4f * in.runSpeed, 0.6f, 1.3f);
    g.legSwing *= a;
    g.armSwing *= a;
    g.knee *= a;
    Stride(Phase(in), g, s);
}

void Sneak(const PoseInput& in, PoseSample& s) {
    Stride(Phase(in), {20, 40, 10, -60, 30, 0.02f, 2, 4, 15, 6}, s);
    // Has to follow Stride, which assigns hips.y; the hips then bob between -0.16 and -0.14.
    s.hips.y -= 0.15f;
    s[Bone::Head].x = -20;
}

void Strafe(const PoseInput& in, PoseSample& s, float side) {
    float p = Phase(in), w = Wave(p);
    Relaxed(s, 15);
    // Both thighs swing the same way and stay 20 degrees apart: with side 1 and w 1 they stand at
    // -22 and -2.
    s[Bone::UpLegL].z = -10 - 12 * side * w;
    s[Bone::UpLegR].z = 10 - 12 * side * w;
    s[Bone::LegL].x = s[Bone::LegR].x = 15;
    s[Bone::Hips].z = -6 * side;
    s.hips.x = 0.05f * side * w;
    s.hips.y = -0.05f + 0.03f * std::fabs(w);
}

void Jump(const PoseInput& in, PoseSample& s) {
    // `tuck` rises from 0 to 1 at half time and falls back, so the jump ends in the pose it began
    // with.
    float q = Progress(in), tuck = std::sin(Math::PI * q);
    s[Bone::UpLegL].x = -20 - 50 * tuck;
    s[Bone::UpLegR].x = -5 - 30 * tuck;
    s[Bone::LegL].x = 20 + 70 * tuck;
    s[Bone::LegR].x = 40 + 50 * tuck;
    s[Bone::UpperArmL].x = -40 * tuck;
    s[Bone::UpperArmR].x = 30 * tuck;
    s[Bone::UpperArmL].z = -30 - 40 * tuck;
    s[Bone::UpperArmR].z = 30 + 40 * tuck;
    s[Bone::LowerArmL].x = s[Bone::LowerArmR].x = -40;
    s[Bone::Spine].x = 10 * tuck;
}

void Land(const PoseInput& in, PoseSample& s) {
    // Starts in the deepest crouch and eases up to standing. Thigh, knee and foot (-50, 90, -40)
    // add up to zero, which keeps the soles level all the way.
    float q = Progress(in), crouch = 1 - SmoothStep(q);
    Relaxed(s, 20 + 20 * crouch);
    s[Bone::UpLegL].x = s[Bone::UpLegR].x = -50 * crouch;
    s[Bone::LegL].x = s[Bone::LegR].x = 90 * crouch;
    s[Bone::FootL].x = s[Bone::FootR].x = -40 * crouch;
    s[Bone::Spine].x = 25 * crouch;
    s.hips.y = -0.3f * crouch;
}

void Trampoline(const PoseInput& in, PoseSample& s) {
    // Half a sine per loop: the limbs open and close once without swinging past the closed pose.
    float q = Phase(in), open = std::sin(Math::PI * q);
    s[Bone::UpperArmL].z = -40 - 110 * open;
    s[Bone::UpperArmR].z = 40 + 110 * open;
    s[Bone::UpLegL].z = -5 - 20 * open;
    s[Bone::UpLegR].z = 5 + 20 * open;
    s[Bone::Head].x = -15 * open;
    s[Bone::Spine].x = -8 * open;
}

void Fall(const PoseInput& in, PoseSample& s) {
    float p = Phase(in);
    s[Bone::UpperArmL].z = -140 + 25 * Wave(p, 2);
    // The half-turn shift negates the wave, so the arms mirror each other: at the peak they stand
    // at -115 and 115.
    s[Bone::UpperArmR].z = 140 + 25 * Wave(p, 2, 0.5f);
    s[Bone::UpLegL].x = -30 + 25 * Wave(p, 2);
    s[Bone::UpLegR].x = -30 - 25 * Wave(p, 2);
    s[Bone::LegL].x = s[Bone::LegR].x = 40;
    s[Bone::Spine].x = -15;
    s[Bone::Head].x = -20;
}

// Lying down on the back (dir -1) or the front (+1), reached at `amount` 1.
void Lie(float amount, float dir, PoseSample& s) {
    // Clamped, so callers may pass more than 1 to lie flat before their state ends.
    float a = SmoothStep(Math::Clamp01(amount));
    s[Bone::Hips].x = 85 * dir * a;
    s.hips.y = -0.8f * a;
    s.hips.z = -0.4f * dir * a;
    s[Bone::UpperArmL].z = -10 - 70 * a;
    s[Bone::UpperArmR].z = 10 + 70 * a;
    s[Bone::UpperArmL].x = s[Bone::UpperArmR].x = (dir > 0 ? -60 : 20) * a;
    s[Bone::UpLegL].z = -12 * a;
    s[Bone::UpLegR].z = 12 * a;
    s[Bone::LegL].x = 10 * a;
    s[Bone::Head].x = -25 * dir * a;
}

void HitFall(const PoseInput& in, PoseSample& s) {
    float q = Progress(in);
    // Flat at 62.5 % of the state (1 / 1.6), lying still afterwards. The legs kick up and come
    // down within the same span.
    Lie(q * 1.6f, -1, s);
    s[Bone::UpLegL].x = s[Bone::UpLegR].x = -40 * std::sin(Math::PI * Math::Clamp01(q * 1.6f));
}
void StandUp(const PoseInput& in, PoseSample& s) {
    float q = Progress(in);
    // Runs Lie backwards. The knees are set afterwards because Lie also writes the left one.
    Lie(1 - q, -1, s);
    s[Bone::UpLegL].x = s[Bone::UpLegR].x = -70 * std::sin(Math::PI * q);
    s[Bone::LegL].x = s[Bone::LegR].x = 100 * std::sin(Math::PI * q);
    s[Bone::Spine].x = 40 * std::sin(Math::PI * q);
}
void FallFront(const PoseInput& in, PoseSample& s) { Lie(Progress(in) * 1.6f, 1, s); }
void FallFrontStandUp(const PoseInput& in, PoseSample& s) {
    float q = Progress(in);
    Lie(1 - q, 1, s);
    s[Bone::UpLegL].x = -80 * std::sin(Math::PI * q);
    s[Bone::LegL].x = 100 * std::sin(Math::PI * q);
}

void Roll(const PoseInput& in, PoseSample& s) {
    float p = Phase(in);
    // One full forward turn per loop; 360 and 0 are the same orientation, so the restart does not
    // show.
    s[Bone::Hips].x = 360 * p;
    s.hips.y = -0.45f * std::sin(Math::PI * p);
    s[Bone::UpLegL].x = s[Bone::UpLegR].x = -110;
    s[Bone::LegL].x = s[Bone::LegR].x = 130;
    s[Bone::UpperArmL].x = s[Bone::UpperArmR].x = -70;
    s[Bone::LowerArmL].x = s[Bone::LowerArmR].x = -90;
    s[Bone::Spine].x = 35;
    s[Bone::Head].x = 30;
}

void BeamWalk(const PoseInput& in, PoseSample& s) {
    float p = Phase(in);
    Stride(p, {15, 25, 0, -5, 4, 0.02f, 2, 0, 0, 0}, s);
    // The same sign on both arms tilts them together like a balancing pole. Half a cycle goes 0,
    // 1, 0, so the tilt leans to one side and is level again at the restart.
    s[Bone::UpperArmL].z = -85 + 10 * Wave(p, 0.5f);
    s[Bone::UpperArmR].z = 85 + 10 * Wave(p, 0.5f);
    s[Bone::UpperArmL].x = s[Bone::UpperArmR].x = 0;
    s[Bone::Chest].z = 5 * Wave(p, 0.5f);
}

void BeamFall(const PoseInput& in, PoseSample& s, float side) {
    // The tilt is complete at two thirds of the state and holds, while the limbs from Fall keep
    // flailing if the state loops.
    float q = Progress(in), a = SmoothStep(Math::Clamp01(q * 1.5f));
    Fall(in, s);
    s[Bone::Hips].z = -75 * side * a;
    s.hips.x = 0.5f * side * a;
    s.hips.y = -0.6f * a;
}

void Slide(const PoseInput& in, PoseSample& s) {
    float p = Phase(in);
    s[Bone::UpLegL].x = s[Bone::UpLegR].x = -85;
    s[Bone::LegL].x = s[Bone::LegR].x = 5;
    s[Bone::UpLegL].z = -8;
    s[Bone::UpLegR].z = 8;
    s[Bone::Spine].x = -25 + 3 * Wave(p);
    s[Bone::UpperArmL].z = -40;
    s[Bone::UpperArmR].z = 40;
    s[Bone::UpperArmL].x = s[Bone::UpperArmR].x = 30;
    s[Bone::Head].x = 10;
    s.hips.y = -0.5f;
}

// A fist thrust with the right arm, turning the shoulders into it.
void Punch(const PoseInput& in, PoseSample& s) {
    // The fist is furthest out at about 36 % of the state (0.5 / 1.4) and back at 71 %; the guard
    // is held for the rest. At the peak the elbow opens from -90 to -5.
    float q = Progress(in), hit = std::sin(Math::PI * Math::Clamp01(q * 1.4f));
    Relaxed(s, 10);
    s[Bone::UpperArmR].x = -85 * hit;
    s[Bone::UpperArmR].z = 10 - 10 * hit;
    s[Bone::LowerArmR].x = -90 + 85 * hit;
    s[Bone::UpperArmL].x = -30;
    s[Bone::LowerArmL].x = -100;
    s[Bone::Chest].y = -30 * hit;
    s[Bone::Spine].x = 10 * hit;
    s[Bone::UpLegL].x = -20;
    s[Bone::LegR].x = 15;
}

// A bump with the behind toward one side (side +1: toward +x).
void Bump(const PoseInput& in, PoseSample& s, float side) {
    float q = Progress(in), hit = std::sin(Math::PI * Math::Clamp01(q * 1.3f));
    Relaxed(s, 15 + 30 * hit);
    s[Bone::Hips].y = -40 * side * hit;
    s[Bone::Hips].z = 15 * side * hit;
    s[Bone::Spine].x = 25 * hit;
    // Cancels the roll of the hips, so the torso stays upright while the hips swing out.
    s[Bone::Spine].z = -15 * side * hit;
    s.hips.x = 0.15f * side * hit;
    s[Bone::AssL].x = s[Bone::AssR].x = -20 * hit;
}

// Recoil from a blow coming from one side (0: from the front).
void Hit(const PoseInput& in, PoseSample& s, float side) {
    float q = Progress(in);
    // Strongest at one third of the state, over at two thirds. Hit strengths 0, 1 and 2 scale the
    // recoil by 1, 1.4 and 1.8.
    float k = std::sin(Math::PI * Math::Clamp01(q * 1.5f)) * (1 + 0.4f * float(Math::Clamp(in.hitNum, 0, 2)));
    Relaxed(s, 20 + 40 * k);
    s[Bone::Spine].x = -20 * k;
    s[Bone::Chest].z = 20 * side * k;
    s[Bone::Head].x = -25 * k;
    s[Bone::Head].z = 15 * side * k;
    s.hips.x = -0.1f * side * k;
    s.hips.z = (side == 0 ? -0.1f : 0.0f) * k;
    s[Bone::UpLegL].x = 15 * k;
}

void SexyDance(const PoseInput& in, PoseSample& s) {
    float p = Phase(in), w = Wave(p, 2);
    s[Bone::Hips].z = 12 * w;
    s[Bone::Hips].y = 15 * Wave(p);
    s.hips.x = 0.08f * w;
    s.hips.y = -0.05f - 0.04f * std::fabs(Wave(p, 2));
    // Leans against the hip roll, so the upper body stays roughly above the feet.
    s[Bone::Spine].z = -14 * w;
    s[Bone::Chest].z = -6 * w;
    s[Bone::UpperArmL].z = -150 + 15 * Wave(p, 2, 0.25f);
    s[Bone::UpperArmR].z = 150 + 15 * Wave(p, 2, 0.25f);
    s[Bone::LowerArmL].z = -30;
    s[Bone::LowerArmR].z = 30;
    s[Bone::UpLegL].x = -10 - 10 * w;
    s[Bone::UpLegR].x = -10 + 10 * w;
    s[Bone::LegL].x = 20 + 15 * std::max(0.0f, w);
    s[Bone::LegR].x = 20 + 15 * std::max(0.0f, -w);
    s[Bone::Head].z = 8 * w;
    s[Bone::AssL].x = 15 * Wave(p, 4);
    s[Bone::AssR].x = -15 * Wave(p, 4);
}

// Shaking the behind: fast hip twists, the buttocks bouncing out of phase.
void Jiggle(const PoseInput& in, PoseSample& s) {
    float p = Phase(in), w = Wave(p, 4);
    Relaxed(s, 25);
    s[Bone::UpperArmL].x = s[Bone::UpperArmR].x = 25;
    s[Bone::Hips].y = 18 * w;
    s[Bone::Hips].z = 6 * w;
    s[Bone::Spine].x = 30;
    // Takes back 14 of the hips' 18 degrees, leaving the shoulders nearly still.
    s[Bone::Spine].y = -14 * w;
    s[Bone::Head].x = -25;
    s[Bone::UpLegL].x = s[Bone::UpLegR].x = -15;
    s[Bone::LegL].x = s[Bone::LegR].x = 25;
    s[Bone::AssL].x = 25 * Wave(p, 8);
    s[Bone::AssR].x = -25 * Wave(p, 8);
    s.hips.y = -0.08f;
}

void Win(const PoseInput& in, PoseSample& s) {
    // Four hops per loop. At 0 the knees are bent and the hips low; at 1 the legs are straight and
    // the hips 0.05 above rest.
    float p = Phase(in), hop = std::fabs(Wave(p, 2, 0));
    s[Bone::UpperArmL].z = -150 + 15 * hop;
    s[Bone::UpperArmR].z = 150 - 15 * hop;
    s[Bone::LowerArmL].z = -10;
    s[Bone::LowerArmR].z = 10;
    s[Bone::Head].x = -15;
    s[Bone::Spine].x = -5;
    s[Bone::LegL].x = s[Bone::LegR].x = 30 * (1 - hop);
    s[Bone::UpLegL].x = s[Bone::UpLegR].x = -15 * (1 - hop);
    s.hips.y = 0.1f * hop - 0.05f;
}

void Stuck(const PoseInput& in, PoseSample& s) {
    float p = Phase(in);
    s[Bone::UpperArmL].z = -130 + 20 * Wave(p, 2);
    s[Bone::UpperArmR].z = 130 - 20 * Wave(p, 2);
    s[Bone::Spine].x = 20;
    s[Bone::Head].x = -30;
    s.hips.y = -0.6f;
}

// The table is built on the first call. Its lambdas fix the side and must stay free of captures to
// convert to the plain pointer PoseFunction. "Idle" has to remain, as ProceduralPose falls back to
// it.
const std::unordered_map<std::string, PoseFunction>& Poses() {
    static const std::unordered_map<std::string, PoseFunction> poses = {
        {"Idle", Idle},
        {"Walk", Walk},
        {"Run", Run},
        {"Sneak", Sneak},
        {"StrafeLeft", [](const PoseInput& i, PoseSample& s) { Strafe(i, s, -1); }},
        {"StrafeRight", [](const PoseInput& i, PoseSample& s) { Strafe(i, s, 1); }},
        {"Jump", Jump},
        {"Land", Land},
        {"Trampoline", Trampoline},
        {"Fall", Fall},
        {"HitFall", HitFall},
        {"StandUp", StandUp},
        {"FallFront", FallFront},
        {"FallFrontStandUp", FallFrontStandUp},
        {"Roll", Roll},
        {"BeamWalk", BeamWalk},
        {"BeamFallLeft", [](const PoseInput& i, PoseSample& s) { BeamFall(i, s, -1); }},
        {"BeamFallRight", [](const PoseInput& i, PoseSample& s) { BeamFall(i, s, 1); }},
        {"Slide", Slide},
        {"Punch", Punch},
        {"BumpLeft", [](const PoseInput& i, PoseSample& s) { Bump(i, s, -1); }},
        {"BumpRight", [](const PoseInput& i, PoseSample& s) { Bump(i, s, 1); }},
        {"Hit", [](const PoseInput& i, PoseSample& s) { Hit(i, s, 0); }},
        {"HitLeft", [](const PoseInput& i, PoseSample& s) { Hit(i, s, -1); }},
        {"HitRight", [](const PoseInput& i, PoseSample& s) { Hit(i, s, 1); }},
        {"SexyDance", SexyDance},
        {"Jiggle", Jiggle},
        {"Win", Win},
        {"Stuck", Stuck},
    };
    return poses;
}
}  // namespace

const char* BoneName(Bone b) { return kBoneNames[int(b)]; }

PoseFunction FindPose(const std::string& name) {
    auto it = Poses().find(name);
    return it == Poses().end() ? nullptr : it->second;
}

// Changes `a` in place: 0 keeps it, 1 turns it into `b`. With 350 and 10 at weight 0.5 the
// difference is 20, so the result is 360 rather than a swing back through 180.
void BlendPoses(PoseSample& a, const PoseSample& b, float w) {
    for (int i = 0; i < kBoneCount; ++i)
        for (int c = 0; c < 3; ++c) a.euler[i][c] += Math::DeltaAngle(a.euler[i][c], b.euler[i][c]) * w;
    a.hips += (b.hips - a.hips) * w;
}

}  // namespace engine
