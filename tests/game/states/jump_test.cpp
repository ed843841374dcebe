// Jumps on the real heroine: the timeline player, the ballistic flights of jump obstacles and the
// curve jumps of trampolines and fans, flown through the physics world on a flat road.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../player/heroine_test_scene.h"
#include "engine/physics/rigidbody.h"
#include "game/core/scheduling.h"
#include "game/player/player_animations.h"
#include "game/states/jump_states.h"
#include "game/states/physics_jump_curve.h"
#include "game/states/pure_animation.h"

namespace {

using game::TypeObstaclePositiv;

TEST(PureAnimationTest, PlaysToTheEndOnceAndStopEndsEveryPlayer) {
    test::GameTestWorld world;
    std::vector<float> seen;
    game::PureAnimation a, b, c;
    // The callback returns its progress as z, so LastChanges can be compared with the last value
    // seen.
    a.Play(0.1f, [&](float p) {
        seen.push_back(p);
        return game::TransformChanges{{0, 0, p}};
    });
    // The player lasts 0.1 s, so most of this time lies after its end. A step that came after the
    // end would add a second value of 1 or more and break the count below.
    world.Frames(30);  // half a second of steps
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(seen.back(), 1.0f);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](float p) { return p >= 1; }), 1);
    EXPECT_FLOAT_EQ(a.LastChanges().Position.z, seen.back());
    EXPECT_FALSE(a.IsPlaying());

    int bSteps = 0, cSteps = 0;
    // Ten seconds is far longer than the test runs, so neither player can end by itself and only
    // Stop can halt them. The comma expression counts the step and then returns empty changes.
    b.Play(10, [&](float) { return ++bSteps, game::TransformChanges{}; });
    c.Play(10, [&](float) { return ++cSteps, game::TransformChanges{}; });
    world.Frames(6);
    ASSERT_GT(bSteps, 0);
    // Stop is called on the class, not on b or c, and ends both. One frame passes before the
    // counts are taken, so only steps after that frame would fail the test.
    game::PureAnimation::Stop();
    world.Frames(1);
    const int bAt = bSteps, cAt = cSteps;
    world.Frames(10);
    EXPECT_EQ(bSteps, bAt);
    EXPECT_EQ(cSteps, cAt);
    EXPECT_FALSE(b.IsPlaying());
    EXPECT_FALSE(c.IsPlaying());
}

TEST(PureAnimationTest, ASpeedFactorEasesInOverHalfASecond) {
    test::GameTestWorld world;
    game::PureAnimation a;
    a.Play(100, [](float) { return game::TransformChanges{}; });
    a.SetSpeedPure(0.2f);
    // Halfway through the half second the factor is halfway from 1 to 0.2, which is 0.6. The later
    // check lies past the end of the easing and expects the target exactly.
    world.Seconds(0.25f);
    EXPECT_NEAR(a.SpeedPure(), 0.6f, 0.05f);
    world.Seconds(0.5f);
    EXPECT_FLOAT_EQ(a.SpeedPure(), 0.2f);
}

// Each test begins with her already running on the flat road. SetUp subscribes only after that, so
// `states` starts with the first state the test itself causes.
class JumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.Spawn();
        scene.StartRunning();
        ASSERT_EQ(scene.State(), "PhysicsMovement");
        scene.system->OnStateChanged.Subscribe([this](game::BaseState& s) { states.push_back(s.Name()); });
    }
    // Jumps take their landing and apex points as transforms of entities, so every point needs an
    // entity in the world. A jump may move its landing marker, so read the position back instead
    // of assuming `at`.
    engine::Entity* Marker(const char* name, engine::Vec3 at) {
        engine::Entity* e = scene.world->CreateEntity(name);
        e->GetTransform().SetPosition(at);
        return e;
    }
    float Health() const { return scene.player->GetWeight(); }
    test::HeroineScene scene;
    std::vector<std::string> states;
};

// The flight path and its landing part, measured on the heroine while she flies.
TEST_F(JumpTest, BallisticJumpFollowsItsParabolaAndLandsRunning) {
    struct Case {
        const char* name;
        float distance, speed, apex, drop;  // horizontal length, speed, apex above the start, end below it
        // Fraction of the flight at which the landing part begins. Both values leave the last 0.2
        // s: ten units at ten take 1 s, giving 1 - 0.2 / 1 = 0.8, and eight at five take 1.6 s,
        // giving 1 - 0.2 / 1.6 = 0.875.
        float landingProgress;
    };
    const Case cases[] = {
        {"ten units at ten", 10, 10, 3, 0, 0.8f},
        {"eight units at five, apex 2", 8, 5, 2, 0, 0.875f},
    };
    // The same heroine flies the cases one after another, so each start is read anew from where
    // the last jump left her.
    for (const Case& c : cases) {
        const engine::Vec3 start = scene.Position();
        engine::Entity* destination = Marker("Destination", {3.0f, start.y - c.drop, start.z + c.distance});
        engine::Entity* apex = Marker("Apex", {0, start.y + c.apex, start.z + c.distance / 2});
        scene.player->JumpAcrossObstacle(&destination->GetTransform(), &apex->GetTransform(), c.speed, game::JumpView::Jump);
        ASSERT_EQ(scene.State(), "JumpState") << c.name;
        auto* jump = scene.system->FindState<game::JumpState>();
        EXPECT_NEAR(jump->LandingProgress(), c.landingProgress, 1e-4f) << c.name;
        // The destination was moved across to her lane: she flies straight on.
        EXPECT_NEAR(destination->GetTransform().Position().x, start.x, 1e-4f) << c.name;
        float peak = start.y, heightAtMiddle = 0;
        bool secondPartBeforeLanding = false;
        // The flights take 1 s and 1.6 s; the limit of 400 frames only keeps the test from hanging
        // if she does not land.
        for (int i = 0; i < 400 && scene.State() == "JumpState"; ++i) {
            scene.world.Frames(1);
            const engine::Vec3 p = scene.Position();
            peak = std::max(peak, p.y);
            // At speed 10 a physics step of 0.02 s moves her 0.2, so she cannot skip this window,
            // which is 0.3 wide. If several frames fall inside it, the last one counts.
            if (std::fabs(p.z - (start.z + c.distance / 2)) < 0.15f) heightAtMiddle = p.y - start.y;
            // The state is checked again because the frame just run may have ended the jump, and
            // the flag has to be seen while she is still flying.
            if (jump->IsJumpSecondPart() && scene.State() == "JumpState") secondPartBeforeLanding = true;
        }
        EXPECT_NEAR(peak - start.y, c.apex, 0.15f) << c.name;
        EXPECT_NEAR(heightAtMiddle, c.apex, 0.15f) << c.name;
        EXPECT_TRUE(secondPartBeforeLanding) << c.name;
        EXPECT_EQ(scene.State(), "PhysicsMovement") << c.name;
        EXPECT_NEAR(scene.Position().z, start.z + c.distance, 0.6f) << c.name;
        EXPECT_TRUE(scene.player->GetRigitbody()->UseGravity()) << c.name;
    }
}

TEST_F(JumpTest, StuckInAPitSheStaysThereAndTheLevelIsLost) {
    int lost = 0;
    game::GameEvents::OnGameLose.Subscribe([&] { ++lost; });
    scene.player->GetRigitbody()->SetPosition({0, 0, 347});  // the road ends at 350: the pit beyond
    scene.world.Frames(2);
    const engine::Vec3 start = scene.Position();
    engine::Entity* pit = Marker("Stuck", {0, start.y - 1.2f, start.z + 5});
    engine::Entity* apex = Marker("Apex", {0, start.y + 1.5f, start.z + 2.5f});
    // Five units at speed 6 take about 0.83 s, so the 1.5 s below cover the whole flight and the
    // change to DeadState.
    scene.player->JumpAcrossObstacle(&pit->GetTransform(), &apex->GetTransform(), 6, game::JumpView::HoleStack);
    ASSERT_EQ(scene.State(), "HoleGetStack");
    scene.world.Seconds(1.5f);
    EXPECT_EQ(scene.State(), "DeadState");
    EXPECT_EQ(scene.player->ToPlayerAnimations()->LaterAnimation(), game::AnimationState::HoleGetStuck);
    // The marker is only a point with no floor under it. With gravity on she would drop away from
    // it, and the height check after the long wait would fail.
    EXPECT_FALSE(scene.player->GetRigitbody()->UseGravity());
    const engine::Vec3 stuck = scene.Position();
    EXPECT_NEAR(stuck.z, start.z + 5, 0.5f);
    EXPECT_NEAR(stuck.y, start.y - 1.2f, 0.2f);
    // Long enough for the three seconds between death and loss to run out.
    scene.world.Seconds(3.5f);
    EXPECT_NEAR(scene.Position().y, stuck.y, 1e-3f);  // she does not come out, nor sink
    EXPECT_EQ(lost, 1);
}

TEST_F(JumpTest, APitJumpMirrorsItsLandingAcrossHerLaneWithinTheRoad) {
    scene.player->GetRigitbody()->SetPosition({1.0f, 0, scene.Position().z});
    scene.world.Frames(1);
    const engine::Vec3 start = scene.Position();
    engine::Entity* far = Marker("Far", {-0.5f, 0, start.z + 6});
    engine::Entity* apex = Marker("Apex", {0, 3, start.z + 3});
    // The call moves the marker at once, so its new x can be read before any frame runs. Mirroring
    // keeps the old marker midway between her lane and the landing; -0.5 was chosen so that the
    // result passes the road's limit and has to be clamped.
    scene.player->JumpAcrossObstacle(&far->GetTransform(), &apex->GetTransform(), 8, game::JumpView::Hole);
    ASSERT_EQ(scene.State(), "HoleJumpState");
    EXPECT_NEAR(far->GetTransform().Position().x, -1.8f, 1e-4f);  // 2 x -0.5 - 1 = -2, clamped
    scene.world.Seconds(2);
    EXPECT_EQ(scene.State(), "PhysicsMovement");
    EXPECT_NEAR(scene.Position().x, -1.8f, 0.3f);
}

// A trampoline with three landing points: two bounces, each at the record's damage, then a run.
TEST_F(JumpTest, TrampolineBouncesOverItsLandingPointsAtItsDamage) {
    scene.player->HealthUpate(8);
    const engine::Vec3 start = scene.Position();
    game::ObstaclePosition way;
    way.StartPosition = start;
    for (float dz : {6.0f, 11.0f, 15.0f}) way.MultiplyEnd.emplace_back(Marker("Landing", {0, 0, start.z + dz}));
    // The first leg ends at the first landing point. That point is also in MultiplyEnd, so the
    // list holds every landing and not just the later ones.
    way.EndPosition = way.MultiplyEnd[0]->GetTransform().Position();
    way.Duration = 0.8f;
    way.TypeObstacle = TypeObstaclePositiv::Jump;
    way.Damage = 2;
    // Above her maximum of 10, unlike the 5 that makes the fan in a later test a low one.
    way.MoreThenPlayerHealth = 11;
    scene.player->OnJumpPosition.Raise(way);
    ASSERT_EQ(scene.State(), "PhysicsJumpCurve");
    auto* curve = scene.system->FindState<game::PhysicsJumpCurve>();
    std::vector<float> healthAtBounce;
    float peak = start.y;
    int bounce = 0;
    for (int i = 0; i < 600 && scene.State() == "PhysicsJumpCurve"; ++i) {
        scene.world.Frames(1);
        peak = std::max(peak, scene.Position().y);
        // The number goes up by one at each bounce, so a change marks the frame in which she
        // touched down. Bounce 1 belongs to entry 0 of MultiplyEnd, hence the - 1 below.
        if (curve->NumberEndJump() != bounce) {
            bounce = curve->NumberEndJump();
            healthAtBounce.push_back(Health());
            EXPECT_NEAR(scene.Position().z, way.MultiplyEnd[static_cast<std::size_t>(bounce - 1)]->GetTransform().Position().z, 0.5f);
        }
    }
    // Two bounces at 2 each: 8 - 2 = 6, then 6 - 2 = 4. The third landing ends the jump and costs
    // nothing, which is why her health is still 4 at the end.
    EXPECT_EQ(healthAtBounce, (std::vector<float>{6, 4}));
    EXPECT_NEAR(peak - start.y, 2, 0.2f);  // the profile's height of a trampoline jump
    EXPECT_EQ(scene.State(), "PhysicsMovement");
    EXPECT_NEAR(scene.Position().z, start.z + 15, 0.5f);
    EXPECT_FLOAT_EQ(Health(), 4);
}

TEST_F(JumpTest, ACurveJumpThatEndsInTheAirHandsOverToRunningWhichFalls) {
    scene.player->GetRigitbody()->SetPosition({0, 0, 345});  // the road ends at 350
    scene.world.Frames(2);
    game::ObstaclePosition way;
    // Six units past the end of the road, so there is nothing to land on when the 0.6 s are over.
    // The rest of the second is left for running to notice that and start the fall.
    way.EndPosition = {0, 0, 356};
    way.Duration = 0.6f;
    way.TypeObstacle = TypeObstaclePositiv::Jump;
    way.MoreThenPlayerHealth = 11;
    scene.player->OnJumpPosition.Raise(way);
    scene.world.Seconds(1);
    const std::vector<std::string> expected{"PhysicsJumpCurve", "PhysicsMovement", "FallMovementState"};
    EXPECT_EQ(states, expected);
}

TEST_F(JumpTest, ALowFanBlowsHerOverAndSheLiesDownBeforeRunningOn) {
    scene.player->HealthUpate(2);
    const engine::Vec3 start = scene.Position();
    game::ObstaclePosition way;
    way.MultiplyEnd.emplace_back(Marker("Landing", {0, 0, start.z + 4}));
    way.EndPosition = way.MultiplyEnd[0]->GetTransform().Position();
    way.Duration = 1;
    way.TypeObstacle = TypeObstaclePositiv::JumpFan;
    way.Damage = 1;
    way.MoreThenPlayerHealth = 5;  // below the maximum: a low fan
    scene.player->OnJumpPosition.Raise(way);
    auto* curve = scene.system->FindState<game::PhysicsJumpCurve>();
    ASSERT_TRUE(curve->IsLowFan());
    auto* animations = scene.player->ToPlayerAnimations();
    // The clip follows the progress of the flight: FallFan from the start, FallFrontJump from a
    // tenth of the way, FallFrontStandUp once the curve is done.
    EXPECT_EQ(animations->LaterAnimation(), game::AnimationState::FallFan);
    while (curve->Progress() < 0.1f) scene.world.Frames(1);
    EXPECT_EQ(animations->LaterAnimation(), game::AnimationState::FallFrontJump);
    while (scene.State() == "PhysicsJumpCurve" && curve->Progress() < 1) scene.world.Frames(1);
    // Gives the state a moment to act on the finished curve before the clip is checked.
    scene.world.Frames(2);
    EXPECT_EQ(animations->LaterAnimation(), game::AnimationState::FallFrontStandUp);
    EXPECT_FLOAT_EQ(Health(), 1);
    // A finished curve does not end the state: she stays in it while she lies there and gets up.
    // The two waits put that time between about 1.3 s and 1.7 s.
    scene.world.Seconds(1.3f);
    EXPECT_EQ(scene.State(), "PhysicsJumpCurve");  // still lying
    scene.world.Seconds(0.4f);
    EXPECT_EQ(scene.State(), "PhysicsMovement");
}

TEST_F(JumpTest, LeavingACurveJumpEndsItsProfileAndEveryOtherTimeline) {
    game::PureAnimation other;
    int steps = 0;
    // This player has nothing to do with the jump. It would run for 10 s, so if it stops, leaving
    // the jump stopped it.
    other.Play(10, [&](float) { return ++steps, game::TransformChanges{}; });
    game::ObstaclePosition way;
    way.EndPosition = scene.Position() + engine::Vec3{0, 0, 10};
    way.Duration = 2;
    way.TypeObstacle = TypeObstaclePositiv::Jump;
    scene.player->OnJumpPosition.Raise(way);
    // Ten frames are about 0.17 s of a flight of 2 s, so the punch cuts the jump short long before
    // its own end.
    scene.world.Frames(10);
    scene.player->PunchPlayer({0, 0, 1});  // knocked down in the air
    EXPECT_EQ(scene.State(), "StandUpState");
    scene.world.Frames(1);
    // Counted one frame after the punch; from here on not a single further step is allowed.
    const int at = steps;
    scene.world.Frames(10);
    EXPECT_EQ(steps, at);
    EXPECT_FALSE(other.IsPlaying());
}

}  // namespace
