// Beams and slides on the real heroine: her balance on a beam (its tilt, the fall past the beam's
// angle, the calm near its end), the authored beam segment walked with and without counter-steering,
// hops on rolling beams, and the cost of a slide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../player/heroine_test_scene.h"
#include "engine/anim/animator.h"
#include "engine/camera/virtual_camera.h"
#include "engine/content/assets.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_animations.h"
#include "game/states/beam_rig.h"
#include "game/states/beam_states.h"
#include "game/states/fall_states.h"
#include "game/states/physics_movement.h"
#include "game/states/slide_movement.h"

namespace {

// Exercises balancing, rolling beams and sliding by driving a real heroine frame by frame and
// reading her state, tilt and position. One fixture makes up a beam of any length and raises the
// event that puts her on it, with a flat drift curve so that the expected tilt can be worked out
// by hand. The other lays authored segments and lets her run onto the beam herself. Both spawn her
// and start her running first, and the tilt can be read only after the beam state has been
// entered.
class BeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.Spawn();
        scene.StartRunning();
        fx = scene.player->GetComponentInChildren<game::BeamFx>();
        ASSERT_TRUE(fx);
        // Walk passes this collider along as the beam's own, which lets the fall test see that it
        // gets switched off.
        plank = scene.Box("Plank", {0, -0.5f, 40}, {0.5f, 0.2f, 10}, {0, 0, 0})->GetComponent<engine::Collider>();
    }
    // A beam from just ahead of her to `length` further on.
    void Walk(float length) {
        game::ObstaclePosition way;
        way.StartPosition = scene.Position() + engine::Vec3{0, 0, 0.1f};
        way.EndPosition = scene.Position() + engine::Vec3{0, 0, length};
        way.ColliderObstacle = plank;
        // Serves as the tilt limit in degrees: the fall test expects her to go at 40.
        way.MoreThenPlayerHealth = 40;
        scene.player->OnMovePosition.Raise(way);
        // No frame is stepped after the event, so the switch to the beam state must happen while
        // it is being raised.
        ASSERT_EQ(scene.State(), "BeamMovement");
        beam = scene.system->FindState<game::BeamMovement>();
    }
    // Signed, with positive meaning a lean to the right. It needs an earlier Walk, as the state
    // pointer is null until then.
    float Angle() const { return beam->AnglePlayer(); }

    test::HeroineScene scene;
    game::BeamFx* fx = nullptr;
    engine::Collider* plank = nullptr;
    game::BeamMovement* beam = nullptr;
};

TEST_F(BeamTest, HerTiltGrowsByTheDriftAndWithoutAFingerFaster) {
    struct Case {
        const char* name;
        bool finger;
        float drift;      // the drift curve, flat
        float perSecond;  // expected growth of the tilt
    };
    // Lifting the finger adds 5 per second to the drift, so a drift of 10 gives 10 + 5 = 15.
    const Case cases[] = {
        {"finger held, no drift", true, 0, 0},
        {"finger held, drift 10", true, 10, 10},
        {"no finger, no drift", false, 0, 5},  // SpeedAngleSideBeam
        {"no finger, drift 10", false, 10, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same value from -90 to 90 keeps the drift from changing as she tilts, so the growth
        // is linear.
        fx->XAngleAnimation = engine::AnimationCurve::Constant(-90, 90, c.drift);
        if (!c.finger) scene.Up();
        else scene.Down();
        scene.world.Frames(1);
        // Long enough that the calm near the end plays no part. Even the fastest case reaches at
        // most about 15 * 1.5 = 22.5 degrees, well short of the 40 at which she would fall.
        Walk(60);
        scene.world.Seconds(0.5f);  // the drift eases in
        // Magnitudes are compared because she may lean to either side.
        const float before = std::fabs(Angle());
        scene.world.Seconds(1);
        EXPECT_NEAR(std::fabs(Angle()) - before, c.perSecond, 0.4f);
        // Leaves the beam so that the next case enters it afresh.
        scene.system->SwitchState<game::PhysicsMovement>();
    }
}

TEST_F(BeamTest, TippedPastTheBeamsAngleSheFallsOffAndTheBeamLetsHerGo) {
    fx->XAngleAnimation = engine::AnimationCurve::Constant(-90, 90, 25);
    Walk(60);
    // Counts the frames she stays on the beam, with 300 as the limit in case she never falls. At a
    // drift of 25 the fall is due after 40 / 25 = 1.6 s, or about 96 frames.
    int tilts = 0;
    while (scene.State() == "BeamMovement" && tilts++ < 300) scene.world.Frames(1);
    EXPECT_EQ(scene.State(), "FallMovementState");
    EXPECT_GE(std::fabs(Angle()), 40);
    EXPECT_NEAR(tilts / 60.0f, 40 / 25.0f, 0.25f);  // about angle over drift seconds
    EXPECT_FALSE(plank->Enabled());
    const auto fell = scene.player->ToPlayerAnimations()->LaterAnimation();
    // Either side is accepted, but the animation has to match the sign of her tilt.
    EXPECT_EQ(fell, Angle() >= 0 ? game::AnimationState::BeamFallRight : game::AnimationState::BeamFallLeft);
    EXPECT_TRUE(scene.player->BeamFall()->IsRotate()) << "her hips roll off the beam";
    EXPECT_FALSE(scene.system->FindState<game::FallMovementState>()->IsMove()) << "no steering while she falls";
}

TEST_F(BeamTest, NearTheEndSheStraightensUpAndCannotFall) {
    // Strong enough to tilt her well without a fall: 4.5 units at about 5 per second take 0.9 s,
    // which gives at most about 34 degrees.
    fx->XAngleAnimation = engine::AnimationCurve::Constant(-90, 90, 38);
    Walk(6.5f);  // 4.5 of walking, then the last 2
    // This lies 0.1 short of the real end, and the 0.1 taken off NEAR_END below makes up for it,
    // so sampling starts just as she comes within NEAR_END of the real end.
    const float end = scene.Position().z + 6.4f;
    std::vector<float> near;  // her tilt, frame by frame, within reach of the end
    while (scene.State() == "BeamMovement") {
        scene.world.Frames(1);
        // The state is checked again because the frame just stepped may have taken her off the
        // beam.
        if (scene.State() == "BeamMovement" && end - scene.Position().z < game::BeamMovement::NEAR_END - 0.1f)
            near.push_back(std::fabs(Angle()));
    }
    EXPECT_EQ(scene.State(), "PhysicsMovement") << "she walked off the end standing";
    ASSERT_GT(near.size(), 10u);
    EXPECT_GT(near.front(), 20) << "she came near the end well tilted";
    // No frame may add tilt, even with the strong drift still set. The last check is met from 16
    // steps on, since 0.9 to the power of 16 is about 0.185.
    for (std::size_t i = 1; i < near.size(); ++i) EXPECT_LE(near[i], near[i - 1]) << i;
    // Nine tenths of the tilt kept per physics step, over the 0.4 s that the last 2 take.
    EXPECT_LT(near.back(), near.front() * 0.2f);
}

// The authored beam segment between a start and the finish connector, as the builder lays them.
struct BeamCourse : ::testing::Test {
    void SetUp() override {
        // The scene's own road is removed so that the laid segments are what she runs on.
        if (engine::Entity* road = scene.world->Find("Road")) scene.world->Destroy(road);
        Lay("segments/start_ground.json", 0);
        Lay("segments/beam.json", 23.8224f);
        Lay("segments/finish_connect.json", 39.7040f);
        scene.world.Frames(1);
        scene.Spawn({0, 0, 2});
        scene.StartRunning();
    }
    void Lay(const char* path, float pivot) {
        auto tpl = engine::Assets::LoadTemplate(path);
        // Stops here if the template did not load, before it is dereferenced below.
        ASSERT_TRUE(tpl) << path;
        engine::Instantiate(*tpl, {0, 0, pivot}, engine::Quat{1, 0, 0, 0});
    }
    test::HeroineScene scene;
};

TEST_F(BeamCourse, CounterSteeringSheWalksTheBeamToItsEnd) {
    int started = 0, stopped = 0;
    game::GameEvents::OnBeamStart.Subscribe([&](game::PlayerHandler&) { ++started; });
    game::GameEvents::OnBeamStop.Subscribe([&] { ++stopped; });
    engine::Vec2 finger = test::HeroineScene::Center();
    std::vector<std::string> states;
    float worst = 0;
    // Ends at z 34, past the beam, or after 12 seconds if she never gets there.
    for (int i = 0; i < 60 * 12 && scene.Position().z < 34; ++i) {
        // Drag against her lean, as a player watching the balance arrow would.
        if (auto* beam = scene.system->FindState<game::BeamMovement>(); scene.State() == "BeamMovement") {
            // The finger's position adds up from frame to frame, so the drag goes on while she
            // leans. A tilt of 5 moves it by 4, and from 10 upwards the step stays at 8.
            finger.x += engine::Math::Clamp(beam->AnglePlayer() * 0.8f, -8.0f, 8.0f);
            scene.Move(finger);
            worst = std::max(worst, std::fabs(beam->AnglePlayer()));
        }
        scene.world.Frames(1);
        // Only changes are recorded, so many frames in one state make a single entry.
        if (states.empty() || states.back() != scene.State()) states.push_back(scene.State());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"PhysicsMovement", "BeamMovement", "PhysicsMovement"}));
    // 31.76 is half way between the pivots of the beam and the finish connector, 23.8224 and
    // 39.7040.
    EXPECT_GT(scene.Position().z, 31.76f) << "past the beam";
    EXPECT_NEAR(scene.Position().y, 0, 0.05f);
    EXPECT_LT(worst, 40);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(scene.camera->CurrentKey(), game::PlayerStates::PhysicsMovement);
}

TEST_F(BeamCourse, HeldStraightSheTipsOffAndTheDepthsKillHer) {
    std::vector<std::string> states;
    // No input is sent in this loop, so the finger stays where it was when she started running.
    for (int i = 0; i < 60 * 10; ++i) {
        scene.world.Frames(1);
        if (states.empty() || states.back() != scene.State()) states.push_back(scene.State());
    }
    EXPECT_EQ(states, (std::vector<std::string>{"PhysicsMovement", "BeamMovement", "FallMovementState",
                                                "StandUpState", "DeadState"}));
    EXPECT_LT(scene.Position().y, -5) << "she lies below the beam";
    EXPECT_LT(scene.Position().z, 31.76f);
    EXPECT_TRUE(scene.player->IsDead());
}

TEST_F(BeamTest, OnRollingBeamsASwipeHopsALaneUnlessItWouldReachTheEdge) {
    scene.system->SwitchState<game::BeamRotateMovement>();
    auto* rolling = scene.system->FindState<game::BeamRotateMovement>();
    engine::Rigidbody* body = scene.player->GetRigitbody();
    struct Case {
        float x, side, after;
    };
    // A hop is one unit. Landing on 1.5 is allowed, as from -0.5 to the left, but a hop to -1.7 or
    // 2.5 is refused and leaves her in place.
    for (Case c : {Case{0, 1, 1}, Case{1.5f, 1, 1.5f}, Case{-0.5f, -1, -1.5f}, Case{-0.7f, -1, -0.7f}, Case{0.5f, -1, -0.5f}}) {
        const engine::Vec3 p = body->Position();
        // Only x is set for the case; height and progress stay as they are.
        body->SetPosition({c.x, p.y, p.z});
        rolling->OnSwipe(c.side);
        EXPECT_NEAR(body->Position().x, c.after, 1e-4f) << c.x << " " << c.side;
    }
    EXPECT_TRUE(scene.camera->MainCamera()->damping.x > 0) << "the camera eases sideways after her";
    scene.system->SwitchState<game::PhysicsMovement>();
    EXPECT_FLOAT_EQ(scene.camera->MainCamera()->damping.x, 0);
}

TEST_F(BeamTest, ASlideCostsHealthAsSheGoes) {
    scene.player->HealthUpate(8);
    const auto& settings = *scene.system->GetPlayerSettings();
    scene.system->SwitchState<game::SlideMovement>();
    auto* animator = scene.player->GetComponentInChildren<engine::Animator>();
    EXPECT_TRUE(animator->GetBool("IsSlide"));
    const float z = scene.Position().z;
    scene.world.Seconds(2);
    // Only whole ticks cost health, so the fraction is cut off: a duration of 0.3 would give 6
    // ticks in 2 seconds.
    const int ticks = static_cast<int>(2 / settings.DurationDamageSlide());
    EXPECT_NEAR(scene.player->GetWeight(), 8 - ticks * settings.DamageSlide(), 1.01f);
    // The tolerance above might still accept no loss at all if the damage is small, so a real loss
    // is checked separately.
    EXPECT_LT(scene.player->GetWeight(), 8);
    EXPECT_NEAR((scene.Position().z - z) / 2, settings.SpeedForwardSlide(), 0.5f);
    scene.system->SwitchState<game::PhysicsMovement>();
    EXPECT_FALSE(animator->GetBool("IsSlide"));
}

}  // namespace
