// Knocked down and standing up, punching through a wall, and dying: what each hit does to her, how
// long it takes, and when the level is lost.
#include <gtest/gtest.h>

#include <vector>

#include "../player/heroine_test_scene.h"
#include "engine/core/time.h"
#include "game/player/player_animations.h"
#include "game/states/fall_states.h"
#include "game/states/hit_states.h"

namespace {

// The scene spawns her before it subscribes, so states entered while spawning are not in `states`.
// Both subscriptions capture `this`, so a HitScene has to stay where it was constructed: each test
// keeps it as a local and does not copy it.
struct HitScene {
    test::HeroineScene scene;
    std::vector<std::pair<std::string, float>> states;  // entered, at
    std::vector<float> loses;

    HitScene() {
        scene.Spawn();
        scene.system->OnStateChanged.Subscribe(
            [this](game::BaseState& s) { states.emplace_back(s.Name(), engine::Time::TimeSinceStart()); });
        game::GameEvents::OnGameLose.Subscribe([this] { loses.push_back(engine::Time::TimeSinceStart()); });
    }
    game::PlayerHandler& Player() { return *scene.player; }
    float Health() { return scene.player->GetWeight(); }
    std::string Animation() { return engine::EnumName(scene.player->ToPlayerAnimations()->LaterAnimation()); }
    // The latest time she entered `state`.
    float EnteredAt(const std::string& state) {
        for (auto it = states.rbegin(); it != states.rend(); ++it)
            if (it->first == state) return it->second;
        ADD_FAILURE() << "never entered " << state;
        return 0;
    }
    // Goes through the same event for walls and rivals; only the side, the fatal flag and the
    // delay tell the hits apart. The throw goes against `direction`: {0, 0, 1} sends her towards
    // smaller z.
    void Punch(engine::Vec3 direction, game::TypeFightAss side, bool fatal, float delay = 0) {
        game::EnemyEventArgs e;
        e.PunchDirection = direction;
        e.TypeFightAss = side;
        e.IsDead = fatal;
        e.TimeDuration = delay;
        scene.player->OnPunch.Raise(e);
    }
};

TEST(KnockDown, TheDirectionThrowsHerAndPicksTheClipsTheSideTheCost) {
    struct Case {
        const char* name;
        engine::Vec3 direction;
        game::TypeFightAss side;
        bool fingerDown;
        const char* hit;
        const char* stand;
        float moved;  // along z during the throw: -direction x SpeedForcePunch x DurationPunchTime
        // Health lost to the hit. It depends on the side, not on the direction: 9 for Well, 1 for
        // None.
        float cost;
        const char* after;
    };
    const Case cases[] = {
        {"a wall in front throws her back", {0, 0, 1}, game::TypeFightAss::Well, true, "HitFall", "StandUp", -6, 9,
         "PhysicsMovement"},
        {"from behind she falls on her front", {0, 0, -1}, game::TypeFightAss::Well, true, "FallFront",
         "FallFrontStandUp", 6, 9, "PhysicsMovement"},
        {"a rival's push costs the girl damage", {0, 0, 1}, game::TypeFightAss::None, true, "HitFall", "StandUp", -6, 1,
         "PhysicsMovement"},
        {"no finger: she stands up and waits", {0, 0, 1}, game::TypeFightAss::Well, false, "HitFall", "StandUp", -6, 9,
         "IdleState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HitScene h;
        // Ten points leave her with 1 after the dearest hit, so no case here runs out of health.
        h.scene.player->HealthUpate(10);
        h.scene.StartRunning();
        // Lifted half a second before the punch, the finger is already up when the hit comes, and
        // is still up when she has to choose between running and waiting.
        if (!c.fingerDown) h.scene.Up();
        h.scene.world.Seconds(0.5f);
        // Taken right before the punch, so the ground covered in the half second of running does
        // not count towards the throw.
        const float z0 = h.scene.Position().z;
        h.Punch(c.direction, c.side, false);
        ASSERT_EQ(h.scene.State(), "StandUpState");
        h.scene.world.Frames(1);  // the hit lands on the next update
        EXPECT_EQ(h.Animation(), c.hit);
        EXPECT_NEAR(h.Health(), 10 - c.cost, 1e-4);
        h.scene.world.Seconds(0.6f);
        EXPECT_NEAR(h.scene.Position().z - z0, c.moved, 0.4f);
        EXPECT_EQ(h.Animation(), c.stand);
        EXPECT_NEAR(h.scene.Position().x, 0, 1e-3);
        // This wait ends about 1.4 s after the punch and the next about 1.7 s after it, so throw
        // and standing up together must end between those two times.
        h.scene.world.Seconds(0.8f);
        EXPECT_EQ(h.scene.State(), "StandUpState") << "standing up takes DurationStandUp";
        h.scene.world.Seconds(0.3f);
        EXPECT_EQ(h.scene.State(), c.after);
        EXPECT_TRUE(h.loses.empty());
    }
}

TEST(KnockDown, ARivalsPunchLandsAfterItsDelay) {
    HitScene h;
    h.scene.StartRunning();
    // The two waits bracket the delay of 0.2 s: after 0.15 s she has not fallen, after 0.25 s she
    // has.
    h.Punch({0, 0, 1}, game::TypeFightAss::None, false, 0.2f);
    auto* standUp = h.scene.system->FindState<game::StandUpState>();
    h.scene.world.Seconds(0.15f);
    EXPECT_FALSE(standUp->IsFall());
    h.scene.world.Seconds(0.1f);
    EXPECT_TRUE(standUp->IsFall());
    EXPECT_TRUE(standUp->IsFallPunch());
}

TEST(Death, AFatalHitThrowsHerForHalfASecondThenTheLevelIsLostThreeSecondsLater) {
    HitScene h;
    // With 5 points a damage of 1 leaves 4, so she dies because the hit is marked fatal and not
    // because her health ran out.
    h.scene.player->HealthUpate(5);
    h.scene.StartRunning();
    int deaths = 0;
    h.Player().OnDeadPlayer.Subscribe([&] { ++deaths; });
    const float hitAt = engine::Time::TimeSinceStart();
    h.Punch({0, 0, 1}, game::TypeFightAss::None, true);
    EXPECT_EQ(h.scene.camera->CurrentKey(), game::PlayerStates::DeadFallState) << "the fatal hit moves the camera";
    h.scene.world.Frames(1);
    EXPECT_NEAR(h.Health(), 4, 1e-4) << "the girl damage is dealt before the death";
    EXPECT_EQ(deaths, 0);
    h.scene.world.Seconds(0.6f);
    ASSERT_EQ(h.scene.State(), "DeadState");
    EXPECT_EQ(deaths, 1);
    EXPECT_NEAR(h.EnteredAt("DeadState") - hitAt, h.scene.system->GetPlayerSettings()->DurationPunchTime(), 0.05f);
    EXPECT_EQ(h.scene.camera->CurrentKey(), game::PlayerStates::DeadState);

    // She has been dead for about 0.1 s here. This wait brings that to 2.9 s, just short of the
    // loss, and the next one to 3.2 s, just past it.
    h.scene.world.Seconds(2.8f);
    EXPECT_TRUE(h.loses.empty());
    h.scene.world.Seconds(0.3f);
    ASSERT_EQ(h.loses.size(), 1u);
    EXPECT_NEAR(h.loses[0] - h.EnteredAt("DeadState"), h.scene.system->GetPlayerSettings()->DurationDeath(), 0.03f);

    // Knocked out again (a zone further down): she dies silently and the level is not lost twice.
    h.Punch({0, 0, 1}, game::TypeFightAss::None, true);
    // Four seconds outlast a throw of 0.5 s plus the 3 s before a loss, so a second loss would
    // have shown up by now.
    h.scene.world.Seconds(4);
    EXPECT_EQ(h.scene.State(), "DeadState");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(h.loses.size(), 1u);
}

TEST(Death, AfterTheFinishTriggerDyingNeverLosesTheLevel) {
    HitScene h;
    h.scene.StartRunning();
    h.Player().AlternativeFinish(0.5f);
    EXPECT_TRUE(h.Player().IsFinish());
    h.Punch({0, 0, 1}, game::TypeFightAss::None, true);
    // Longer than the throw and the 3 s delay together, so an empty `loses` means the loss was
    // held back and is not merely still to come.
    h.scene.world.Seconds(5);
    EXPECT_EQ(h.scene.State(), "DeadState");
    EXPECT_TRUE(h.loses.empty());
}

TEST(WallPunch, SheWalksThroughToTheFarSideAndPaysTheWallAfterAMoment) {
    for (bool damage : {true, false}) {
        SCOPED_TRACE(damage ? "a wall that costs" : "a wall that does not");
        HitScene h;
        h.scene.player->HealthUpate(5);
        h.scene.StartRunning();
        const engine::Vec3 at = h.scene.Position();
        // The end point's x of 5 is far from her lane on purpose: if it were used, the check on x
        // below would fail. Only the 3 units along z should matter.
        h.Player().OnPunchWall.Raise({{5, 0.4f, at.z + 3}, damage});
        ASSERT_EQ(h.scene.State(), "WallPunchState");
        EXPECT_EQ(h.Animation(), "PunchinWall");
        // Health is read at 0.25 s and again at 0.35 s, which brackets the moment the wall is paid
        // for. Without damage it stays at 5 both times.
        h.scene.world.Seconds(0.25f);
        EXPECT_NEAR(h.Health(), 5, 1e-4);
        h.scene.world.Seconds(0.1f);
        EXPECT_NEAR(h.Health(), damage ? 4 : 5, 1e-4);
        h.scene.world.Seconds(0.4f);
        EXPECT_EQ(h.scene.State(), "PhysicsMovement") << "within 0.8 of the end point she runs on";
        EXPECT_NEAR(h.scene.Position().x, at.x, 1e-3) << "straight ahead: the end keeps her own x";
        EXPECT_GT(h.scene.Position().z, at.z + 2.2f);
        // She has 3 - 0.8 = 2.2 units to cover before she counts as arrived, and covers them at
        // her normal forward speed.
        EXPECT_NEAR(h.EnteredAt("PhysicsMovement") - h.EnteredAt("WallPunchState"),
                    (3 - game::WallPunchState::ARRIVED) / h.scene.system->GetPlayerSettings()->SpeedForward(), 0.05f);
    }
}

}  // namespace
