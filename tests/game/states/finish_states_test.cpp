// The finish movement on the real heroine: the slowed finish run and its bonus tap, the dance at
// the end, the finish jump over its landing points, and bumps with rivals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../player/heroine_test_scene.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_animations.h"
#include "game/states/fall_states.h"
#include "game/states/finish_states.h"
#include "game/states/hit_states.h"

namespace {

using game::AnimationParametrs;

// Follows the heroine through the end of a level: the finish run at full or reduced speed, the
// dance, the jump over landing points and bumps with rivals. The tests call her methods or raise
// the events directly, then step the world and compare states, animations and distance covered.
// The fixture starts recording state changes and tap phases only once she is running, so the
// expected lists hold nothing from the start-up.
class FinishStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.Spawn();
        scene.StartRunning();
        scene.system->OnStateChanged.Subscribe([this](game::BaseState& s) { states.push_back(s.Name()); });
        tapStarts = game::GameEvents::OnFinishTapStart.Listen([this] { ++tapStart; });
    }
    float RunWin() const {
        return scene.player->ToPlayerAnimations()->GetFloatParametrs(AnimationParametrs::RunWin);
    }
    // Forward speed over half a second.
    float MeasuredSpeed() {
        // Measuring moves the game on by half a second, so checks of values that must change at
        // once come before it.
        const float from = scene.Position().z;
        scene.world.Seconds(0.5f);
        return (scene.Position().z - from) / 0.5f;
    }
    float Full() const { return scene.system->GetPlayerSettings()->SpeedForwardFinish(); }
    game::MovementFinish& Run() { return *scene.system->FindState<game::MovementFinish>(); }

    test::HeroineScene scene;
    std::vector<std::string> states;
    engine::Subscription tapStarts;
    int tapStart = 0;
};

TEST_F(FinishStatesTest, TheShareOfTheFinishSpeedSetsTheRunAndBelowOneOpensTheTapPhase) {
    struct Case {
        float share;
        int tapStarts;
    };
    // The run's animation value scales with the share too: 0.5 gives 0.8 * 0.5 = 0.4. The second
    // and third cases start from a finish run already under way.
    for (const Case c : {Case{1, 0}, Case{0.5f, 1}, Case{0.25f, 1}}) {
        SCOPED_TRACE(c.share);
        tapStart = 0;
        scene.player->AlternativeFinish(c.share);  // from running, or the finish run restarted
        ASSERT_EQ(scene.State(), "MovementFinish");
        EXPECT_TRUE(scene.player->IsFinish());
        EXPECT_EQ(tapStart, c.tapStarts);
        // Checked before any frame is stepped, so the new speed is set by the call itself. The
        // body gets 0.2 s to reach it before it is measured.
        EXPECT_FLOAT_EQ(Run().CurrentForwardSpeed(), c.share * Full());
        EXPECT_FLOAT_EQ(RunWin(), 0.8f * c.share);
        scene.world.Seconds(0.2f);
        EXPECT_NEAR(MeasuredSpeed(), c.share * Full(), 0.05f * Full());
    }
    // Three equal entries show that starting the finish run again enters the state anew and
    // reports it each time.
    EXPECT_EQ(states, (std::vector<std::string>{"MovementFinish", "MovementFinish", "MovementFinish"}));
}

TEST_F(FinishStatesTest, TheBonusTapBringsBackTheFullFinishSpeedAtOnce) {
    scene.player->AlternativeFinish(0.5f);
    scene.world.Seconds(0.3f);
    game::GameEvents::OnFinishBonusTap.Raise();
    EXPECT_FLOAT_EQ(Run().CurrentForwardSpeed(), Full());
    EXPECT_FLOAT_EQ(RunWin(), 0.8f);
    EXPECT_NEAR(MeasuredSpeed(), Full(), 0.05f * Full());
}

TEST_F(FinishStatesTest, TheFinishRunHoldsTheCentreLineAndIgnoresTheFinger) {
    // Puts her 1.5 to the side, so that being near 0 later shows she was brought back to the
    // centre.
    scene.player->GetRigitbody()->SetPosition({1.5f, 0, scene.Position().z});
    scene.world.Frames(2);
    scene.player->AlternativeFinish(1);
    // Lifting the finger would end an ordinary run.
    scene.Up();
    scene.world.Seconds(2);
    EXPECT_EQ(scene.State(), "MovementFinish");
    EXPECT_NEAR(scene.Position().x, 0, 0.1f);
    EXPECT_NEAR(MeasuredSpeed(), Full(), 0.05f * Full()) << "she runs on without the finger";
}

TEST_F(FinishStatesTest, AtTheFinishTriggerSheStopsFacesTheCameraAndDances) {
    scene.player->AlternativeFinish(1);
    scene.world.Seconds(0.2f);
    // The finish is called directly instead of letting her run into a trigger.
    scene.system->FinishLogic();
    EXPECT_EQ(scene.State(), "FinishState");
    EXPECT_EQ(scene.player->ToPlayerAnimations()->LaterAnimation(), game::AnimationState::Enemy_SexyDance);
    scene.world.Seconds(2);
    EXPECT_NEAR(MeasuredSpeed(), 0, 0.05f);
    // She has turned round to face back along the track, to within about 18 degrees.
    EXPECT_LT(scene.player->RootPlayer()->Forward().z, -0.95f);
}

TEST_F(FinishStatesTest, TheFinishJumpTakesAPunchOnEachLandingButTheLastAndEndsIdle) {
    const float z = scene.Position().z;
    std::vector<engine::Entity*> points;
    for (float d : {4.0f, 8.0f, 12.0f}) {
        points.push_back(scene.world->CreateEntity("Landing"));
        points.back()->GetTransform().SetPosition({0, 0, z + d});
    }
    // The end position is the first landing, and the list holds all three, the first included.
    game::ObstaclePosition way;
    way.TypeObstacle = game::TypeObstaclePositiv::JumpFinish;
    way.EndPosition = points[0]->GetTransform().Position();
    for (auto* p : points) way.MultiplyEnd.emplace_back(p);
    way.Duration = 0.5f;
    // Gives her health to lose: three landings with a punch on all but the last take two punches
    // from 8.
    scene.player->GetHealthSystem()->Heal(8);
    // Both listeners write into one list, so the order of the two events can be checked as well.
    std::vector<std::string> hub;
    auto a = game::GameEvents::OnFinishTapStop.Listen([&] { hub.emplace_back("TapStop"); });
    auto b = game::GameEvents::OnFinishTapPause.Listen([&] { hub.emplace_back("TapPause"); });
    scene.player->AlternativeFinish(0.5f);
    scene.Up();  // the finish run needs no finger; idle then stays idle
    // Slowed by hand so that the check for 1 below shows the jump restoring normal time.
    engine::Time::SetTimeScale(0.5f);
    scene.player->OnJumpPosition.Raise(way);
    EXPECT_EQ(scene.State(), "PhysicsJumpCurveFinish");
    EXPECT_EQ(hub, (std::vector<std::string>{"TapStop", "TapPause"}));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    // Outlasts the whole jump: even at 0.5 s for each of the three hops it takes 1.5 s.
    scene.world.Seconds(2);
    EXPECT_EQ(scene.State(), "IdleState");
    EXPECT_FLOAT_EQ(scene.player->GetWeight(), 8 - 2 * scene.system->GetPlayerSettings()->DamagePunchGirl());
    EXPECT_NEAR(scene.Position().z, z + 12, 0.2f);
    EXPECT_FALSE(scene.player->GetRigitbody()->IsKinematic());
}

// A bump with a rival: the record a rival's answer becomes, and whether it began while running.
void Bump(test::HeroineScene& scene, bool fatal, game::TypeFightAss side) {
    game::EnemyEventArgs e;
    // The same forward direction is used for fatal and harmless bumps, though a fatal one throws
    // her backwards.
    e.PunchDirection = {0, 0, 1};
    e.IsDead = fatal;
    e.TypeFightAss = side;
    scene.player->OnPunchAss.Raise(e);
}

TEST_F(FinishStatesTest, AFatalBumpThrowsHerBackAndKillsHer) {
    const float z = scene.Position().z;
    Bump(scene, true, game::TypeFightAss::Left);
    ASSERT_EQ(scene.State(), "FightEnemyState");
    EXPECT_EQ(scene.player->ToPlayerAnimations()->LaterAnimation(), game::AnimationState::HitFall);
    // Death comes with a delay: at 0.25 s she is already thrown back but alive, and by 0.45 s she
    // is dead.
    scene.world.Seconds(0.25f);
    EXPECT_FALSE(scene.player->IsDead());
    EXPECT_LT(scene.Position().z, z - 1) << "thrown back";
    scene.world.Seconds(0.2f);
    EXPECT_TRUE(scene.player->IsDead());
    EXPECT_EQ(scene.State(), "DeadState") << "the bump began while running";
}

TEST_F(FinishStatesTest, ABumpOnTheTrackCarriesHerPastAtTheFinishSpeedThenSheRunsOn) {
    const float z = scene.Position().z;
    Bump(scene, false, game::TypeFightAss::Right);
    scene.world.Frames(2);
    EXPECT_EQ(scene.player->ToPlayerAnimations()->LaterAnimation(), game::AnimationState::PunchAssRight);
    scene.world.Seconds(0.25f);
    EXPECT_EQ(scene.State(), "FightEnemyState");
    // A lower bound of 60 percent of the distance at full finish speed, which leaves room for the
    // speed to build up.
    EXPECT_GT(scene.Position().z - z, 0.6f * 0.25f * Full());
    scene.world.Seconds(0.2f);
    // No sideways drag: she stands, and runs on as the finger is still down.
    EXPECT_EQ(states, (std::vector<std::string>{"FightEnemyState", "IdleState", "PhysicsMovement"}));
}

TEST_F(FinishStatesTest, ABumpOnTheFinishRunGoesBackToItAtFullSpeed) {
    scene.player->AlternativeFinish(0.5f);
    scene.world.Frames(2);
    const float z = scene.Position().z;
    Bump(scene, false, game::TypeFightAss::Left);
    scene.world.Seconds(0.25f);
    // While the bump lasts on the finish run she is carried at her ordinary running speed, unlike
    // on the track, where it is the finish speed.
    const float running = scene.system->GetPlayerSettings()->SpeedForward();
    EXPECT_NEAR((scene.Position().z - z) / 0.25f, running, 0.3f * running);
    scene.world.Seconds(0.2f);
    EXPECT_EQ(scene.State(), "MovementFinish");
    // The run began at half speed but resumes at full. The single tap phase counted below is the
    // one opened by that first start.
    EXPECT_FLOAT_EQ(Run().CurrentForwardSpeed(), Full());
    EXPECT_EQ(tapStart, 1) << "no second tap phase";
}

}  // namespace
