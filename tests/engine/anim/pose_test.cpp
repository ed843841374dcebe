/*
 * Checks the poses that ProceduralPose gives a skeleton from the state and time of the Animator
 * beside it. The fixture builds the bones by hand, then each test plays a state at a chosen
 * normalised time, runs a frame and compares bone positions. The expectations are about shape,
 * such as which foot is ahead or how high the head is, with margins in place of exact values.
 * Separate tests cover skeletons with missing bones, cosmetic figures that nobody sees, and
 * whether the authored states have a pose.
 */
#include "engine/anim/procedural_pose.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/anim/animator.h"
#include "engine/content/assets.h"
#include "engine/core/world.h"
#include "support/test_world.h"

using namespace engine;

namespace {

// A hand-made skeleton with the figure's bone names: standing, facing +z, limbs hanging down.
struct BoneDef {
    const char* name;
    // Null for the root bone, which is attached to the figure itself. Positions are relative to
    // the parent.
    const char* parent;
    Vec3 position;
};
// Parents must come before their children, because the set-up looks each parent up among the bones
// already made. The offsets add up to a head at 1 + 0.15 + 0.2 + 0.25 + 0.1 = 1.7 and feet at 1 -
// 0.45 - 0.45 = 0.1; the height limits in the tests are set against these. The left side is at
// negative x.
const BoneDef kSkeleton[] = {
    {"hips", nullptr, {0, 1, 0}},          {"spine", "hips", {0, 0.15f, 0}},      {"chest", "spine", {0, 0.2f, 0}},
    {"neck", "chest", {0, 0.25f, 0}},      {"head", "neck", {0, 0.1f, 0}},        {"upperArm_L", "chest", {-0.2f, 0.2f, 0}},
    {"lowerArm_L", "upperArm_L", {0, -0.3f, 0}}, {"hand_L", "lowerArm_L", {0, -0.25f, 0}},
    {"upperArm_R", "chest", {0.2f, 0.2f, 0}},    {"lowerArm_R", "upperArm_R", {0, -0.3f, 0}},
    {"hand_R", "lowerArm_R", {0, -0.25f, 0}},    {"upLeg_L", "hips", {-0.1f, 0, 0}},
    {"leg_L", "upLeg_L", {0, -0.45f, 0}},        {"foot_L", "leg_L", {0, -0.45f, 0}},
    {"upLeg_R", "hips", {0.1f, 0, 0}},           {"leg_R", "upLeg_R", {0, -0.45f, 0}},
    {"foot_R", "leg_R", {0, -0.45f, 0}},         {"ass_L", "hips", {-0.08f, -0.05f, -0.12f}},
    {"ass_R", "hips", {0.08f, -0.05f, -0.12f}},
};

class PoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        figure = world->CreateEntity("Figure");
        for (const BoneDef& b : kSkeleton) {
            // The subscript would insert a null entry for a parent not yet made, and the bone
            // would lose its place in the hierarchy without an error here.
            Entity* e = world->CreateEntity(b.name, b.parent ? bones[b.parent] : figure);
            e->GetTransform().SetLocalPosition(b.position);
            bones[b.name] = e;
        }
        animator = figure->AddComponent<Animator>();
        animator->SetController(Assets::Load<AnimatorController>("anim/heroine.json"));
        pose = figure->AddComponent<ProceduralPose>();
    }
    // World position, so it includes what the pose did to the parents of the bone. An unknown name
    // throws instead of adding an entry.
    Vec3 At(const char* name) { return bones.at(name)->GetTransform().Position(); }
    // Plays a state at a normalised time and lets one frame pose the figure.
    void Show(const char* state, float time) {
        animator->Play(state, 0, time);
        world.Frames(1);
    }

    test::TestWorld world;
    Entity* figure = nullptr;
    Animator* animator = nullptr;
    ProceduralPose* pose = nullptr;
    std::map<std::string, Entity*> bones;
};

TEST_F(PoseTest, RunSwingsLegsAndArmsInOpposition) {
    world.Frames(1);
    // Requires a full match between the hand-made skeleton and the bones the pose looks for. A
    // bone added to the pose needs an entry in the table above.
    ASSERT_EQ(pose->BoundBones(), kBoneCount);
    for (int style : {0, 1, 2, 3, 4, 5}) {
        animator->SetInteger("Run_id", style);
        Show("Run", 0.25f);
        Vec3 hips = At("hips");
        EXPECT_GT(At("foot_L").z, hips.z + 0.1f) << "style " << style << ": left foot ahead";
        EXPECT_LT(At("foot_R").z, hips.z - 0.1f) << "style " << style << ": right foot behind";
        EXPECT_LT(At("hand_L").z, At("hand_R").z) << "style " << style << ": arms swing against the legs";
        // Half a cycle after 0.25, so the legs must have changed places.
        Show("Run", 0.75f);
        EXPECT_LT(At("foot_L").z, At("hips").z - 0.1f) << "style " << style;
        EXPECT_GT(At("foot_R").z, At("hips").z + 0.1f) << "style " << style;
    }
}

TEST_F(PoseTest, RunStylesDiffer) {
    std::vector<Vec3> hands;
    // Sampled at the same phase, so a difference between the hands comes from the style and not
    // from the swing. The left hand is at negative x, which makes a smaller x mean farther out.
    for (int style : {0, 2, 5}) {
        animator->SetInteger("Run_id", style);
        Show("Run", 0.25f);
        hands.push_back(At("hand_L"));
    }
    // The heavier styles hold the arms farther out.
    EXPECT_LT(hands[1].x, hands[0].x - 0.02f);
    EXPECT_LT(hands[2].x, hands[1].x - 0.02f);
}

TEST_F(PoseTest, FallsLayHerDownFacingTheRightWay) {
    struct Case {
        const char* state;
        bool onBack;
    };
    for (Case c : {Case{"HitFall", true}, Case{"FallFront", false}}) {
        // Time 1 is the end of the fall, when she has come to rest. She faces +z, so landing on
        // her back puts the head at a smaller z than the hips, and falling forward puts it at a
        // larger one.
        Show(c.state, 1.0f);
        Vec3 head = At("head"), hips = At("hips");
        EXPECT_LT(head.y, 0.6f) << c.state << ": lying down";
        if (c.onBack) EXPECT_LT(head.z, hips.z - 0.3f) << c.state << ": head behind her";
        else EXPECT_GT(head.z, hips.z + 0.3f) << c.state << ": head in front of her";
        Show(c.onBack ? "StandUp" : "FallFrontStandUp", 1.0f);
        EXPECT_GT(At("head").y, 1.5f) << c.state << ": standing again";
    }
}

TEST_F(PoseTest, JumpTucksTheLegsAndWinRaisesTheArms) {
    Show("Idle", 0);
    // Taken in the idle pose as the baseline for the raised foot and hand below.
    float footIdle = At("foot_L").y, handIdle = At("hand_R").y;
    Show("Jump", 0.5f);
    EXPECT_GT(At("foot_L").y, footIdle + 0.15f);
    Show("Win", 0.25f);
    EXPECT_GT(At("hand_R").y, At("head").y) << "hands above the head";
    EXPECT_GT(At("hand_L").y, handIdle + 0.5f);
}

TEST_F(PoseTest, DanceSwaysTheHips) {
    float minX = 1e9f, maxX = -1e9f;
    animator->Play("Jiggle_SexyDance");
    // Two seconds are sampled frame by frame, since the test measures the width of the sway and
    // does not depend on the phase at which it peaks.
    for (int i = 0; i < 120; ++i) {
        world.Frames(1);
        minX = std::min(minX, At("hips").x);
        maxX = std::max(maxX, At("hips").x);
    }
    EXPECT_GT(maxX - minX, 0.1f);
}

TEST_F(PoseTest, CrossFadeBlendsBetweenPoses) {
    // With the run frozen at phase 0.25, the position measured alone is the same one the fade
    // heads for. A moving run would shift the target during the 30 frames.
    animator->SetFloat("Run_Speed", 0);  // holds the run at one phase
    Show("Idle", 0);
    float idle = At("foot_L").z;
    animator->Play("Run", 0, 0.25f);
    world.Frames(1);
    float run = At("foot_L").z;
    animator->Play("Idle", 0, 0);
    // The duration here is in seconds, so 30 frames reach the middle of the fade whatever the
    // length of the idle clip. The foot must then lie clearly between its two measured positions.
    animator->CrossFadeInFixedTime("Run", 1.0f, 0, 0.25f);
    world.Frames(30);
    ASSERT_TRUE(animator->IsInTransition());
    float mid = At("foot_L").z;
    EXPECT_GT(mid, idle + 0.05f);
    EXPECT_LT(mid, run - 0.02f);
}

TEST(PoseBindingTest, MissingBonesAreSkipped) {
    test::TestWorld world;
    Entity* root = world->CreateEntity("Partial");
    Entity* hips = world->CreateEntity("hips", root);
    world->CreateEntity("upLeg_L", hips);
    auto* a = root->AddComponent<Animator>();
    a->SetController(Assets::Load<AnimatorController>("anim/rival.json"));
    auto* p = root->AddComponent<ProceduralPose>();
    world.Frames(2);
    // Just hips and upLeg_L match names the pose knows; the root does not count. The punch below
    // then has to play without the arm bones it would move.
    EXPECT_EQ(p->BoundBones(), 2);
    a->SetTrigger("Punch");
    world.Frames(30);
    EXPECT_EQ(p->BoundBones(), 2);

    // Without an animator the pose does nothing.
    Entity* lone = world->CreateEntity("Lone");
    world->CreateEntity("hips", lone)->GetTransform().SetLocalPosition({0, 1, 0});
    lone->AddComponent<ProceduralPose>();
    world.Frames(2);
    // The offset must be exactly the one set above, as a pose without an animator writes nothing
    // to the bones it finds.
    EXPECT_EQ(lone->GetTransform().Find("hips")->LocalPosition(), Vec3(0, 1, 0));
}

// A figure whose bones only show is left standing when nobody sees the frames; one in play is posed
// all the same (gameplay reads her hips and limbs).
TEST(PoseUnseenTest, OnlyCosmeticFiguresStandStillWhenNobodySees) {
    for (bool seen : {true, false}) {
        test::TestWorld world({.drawInterface = seen});
        auto figure = [&](const char* name, bool cosmetic) {
            Entity* root = world->CreateEntity(name);
            Entity* hips = world->CreateEntity("hips", root);
            hips->GetTransform().SetLocalPosition({0, 1, 0});
            world->CreateEntity("upLeg_L", hips);
            auto* a = root->AddComponent<Animator>();
            a->SetController(Assets::Load<AnimatorController>("anim/heroine.json"));
            auto* p = root->AddComponent<ProceduralPose>();
            // Set before it is enabled, as content does.
            p->SetEnabled(false);
            // The component is switched off around this line so that the flag already has its
            // value at the moment of enabling.
            p->cosmetic = cosmetic;
            p->SetEnabled(true);
            a->Play("Run", 0, 0.25f);
            return root->GetTransform().Find("hips/upLeg_L");
        };
        Transform* inPlay = figure("Heroine", false);
        Transform* fan = figure("Fan", true);
        world.Frames(2);
        SCOPED_TRACE(seen ? "seen" : "unseen");
        // The identity rotation, w first, is what the leg was created with, so a different value
        // means that the figure was posed.
        EXPECT_NE(inPlay->LocalRotation(), Quat(1, 0, 0, 0));
        // The cosmetic figure must be posed exactly when the frames are seen, so one comparison
        // serves both passes of the loop.
        EXPECT_EQ(fan->LocalRotation() != Quat(1, 0, 0, 0), seen);
    }
}

TEST(PoseLibraryTest, EveryAuthoredStateHasAPose) {
    test::TestWorld world;
    for (const char* path : {"anim/heroine.json", "anim/rival.json"}) {
        auto c = Assets::Load<AnimatorController>(path);
        ASSERT_TRUE(c) << path;
        // The lookup uses the pose name of the state, which need not be its own name. Adding a
        // state to either controller without a matching pose fails here.
        for (auto& s : c->states) EXPECT_NE(FindPose(s.PoseName()), nullptr) << path << ": " << s.name;
    }
}

}  // namespace
