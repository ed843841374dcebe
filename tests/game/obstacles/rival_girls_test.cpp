// The rival girls of the track segments, met by the real heroine: the bump girl's threshold and
// sides, and the punch girl who wakes, runs to her mark, turns and punches her down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../player/heroine_test_scene.h"
#include "engine/content/template.h"
#include "engine/physics/rigidbody.h"
#include "game/obstacles/rival_girls.h"

namespace {

// What one run through RunInto left behind. The names in states stand in the order the changes
// were raised, counted from the subscription made after Spawn, so entry 0 is the first change
// after that point and not necessarily the state she spawned in.
struct Meeting {
    std::vector<std::string> states;
    bool lost = false;
    float z = 0;  // where she ended up
    // Stays None when the segment holds no GirlAssObstacle.
    game::TypeFightAss side = game::TypeFightAss::None;
};

// The heroine at `health` and lateral offset `x` runs into a segment placed 12 ahead of her.
Meeting RunInto(const char* segment, float health, float x, float seconds) {
    test::HeroineScene scene;
    engine::Entity* seg = engine::Instantiate(segment);
    EXPECT_TRUE(seg);
    seg->GetTransform().SetPosition({0, 0, 12});
    scene.Spawn({x, 0, 0});
    scene.player->GetHealthSystem()->Heal(health);
    Meeting m;
    // Listening starts before StartRunning, so the change caused by starting is entry 0 and the
    // meeting with the girl is entry 1.
    scene.system->OnStateChanged.Subscribe([&m](game::BaseState& s) { m.states.push_back(s.Name()); });
    auto lose = game::GameEvents::OnGameLose.Listen([&m] { m.lost = true; });
    scene.StartRunning();
    scene.world.Seconds(seconds);
    m.z = scene.Position().z;
    if (auto* girl = seg->GetComponentInChildren<game::GirlAssObstacle>(true)) m.side = girl->TypeFight();
    return m;
}

TEST(BumpGirl, ASmallerHeroineIsThrownOutForGoodAndABigEnoughOneBumpsPast) {
    struct Case {
        float health;
        bool lost;
    };
    // Her threshold is 3 (the test is "below"); she dances at the segment's z 12 - 3.4.
    for (const Case c : {Case{2.9f, true}, Case{-1, true}, Case{3, false}, Case{8, false}}) {
        SCOPED_TRACE(c.health);
        const Meeting m = RunInto("segments/girl_ass.json", c.health, 0, 6);
        ASSERT_FALSE(m.states.empty());
        // Light or heavy, she goes through the fight state first; only the last state and the
        // final z tell the two outcomes apart.
        EXPECT_EQ(m.states[1], "FightEnemyState");
        EXPECT_EQ(m.lost, c.lost);
        if (c.lost) {
            EXPECT_EQ(m.states.back(), "DeadState");
            // 8.6 is the girl's own z, 12 - 3.4, so a thrown heroine must end up short of her.
            EXPECT_LT(m.z, 8.6f) << "thrown back before her";
        } else {
            EXPECT_EQ(m.states.back(), "PhysicsMovement");
            EXPECT_GT(m.z, 20) << "bumped past and ran on";
        }
    }
}

// Health 5 is above the threshold of 3, so all three runs are bumps and only the lateral offset
// differs. A positive x gives Left, a negative one Right, and a dead-centre approach falls to
// Right.
TEST(BumpGirl, TheSideIsWhereTheHeroineComesFrom) {
    EXPECT_EQ(RunInto("segments/girl_ass.json", 5, 0.8f, 2).side, game::TypeFightAss::Left);
    EXPECT_EQ(RunInto("segments/girl_ass.json", 5, -0.8f, 2).side, game::TypeFightAss::Right);
    EXPECT_EQ(RunInto("segments/girl_ass.json", 5, 0, 2).side, game::TypeFightAss::Right);
}

// Built by hand instead of through RunInto, because the girl has to be watched frame by frame
// while the heroine approaches.
TEST(PunchGirl, WokenSheRunsToHerMarkTurnsToTheHeroineAndPunchesHerDownOnce) {
    test::HeroineScene scene;
    engine::Entity* seg = engine::Instantiate("segments/girl_arms.json");
    seg->GetTransform().SetPosition({0, 0, 12});
    scene.Spawn();
    scene.player->GetHealthSystem()->Heal(6);
    auto* girl = seg->GetComponentInChildren<game::GirlPunchObstacle>(true);
    const float startZ = girl->GetTransform().Position().z;
    std::vector<std::string> states;
    scene.system->OnStateChanged.Subscribe([&states](game::BaseState& s) { states.push_back(s.Name()); });
    // The heroine stands still for this second, so a girl who woke by time alone would already
    // have moved off startZ.
    scene.world.Seconds(1);
    EXPECT_FALSE(girl->IsRunning()) << "asleep until the heroine comes near";
    EXPECT_NEAR(girl->GetTransform().Position().z, startZ, 1e-4f);
    scene.StartRunning();
    bool ran = false, arrived = false, faced = false;
    const float mark = seg->GetTransform().Find("EndPosition")->Position().z;
    // Running, arriving and facing may each hold for a few frames only, so they are gathered with
    // |= on every frame. The loop ends at the second recorded state, the knock-down, or after 200
    // frames if it never comes.
    for (int i = 0; i < 200 && states.size() < 2; ++i) {
        scene.world.Frames(1);
        ran |= girl->IsRunning();
        arrived |= std::fabs(girl->GetTransform().Position().z - mark) < 0.2f;
        faced |= girl->FacedPlayer() != nullptr;
    }
    EXPECT_TRUE(ran);
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(faced);
    // Forward has length 1, so a z below -0.9 keeps her within about 26 degrees of looking
    // straight back down the track.
    EXPECT_LT(girl->GetTransform().Forward().z, -0.9f) << "she faces the heroine coming up the track";
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[1], "StandUpState");
    EXPECT_TRUE(girl->HasPunched());
    scene.world.Seconds(8);
    // Healed to 6 and hit once, she must weigh 6 minus one punch's damage. A second punch within
    // the 8 seconds would show here as well as in the state count.
    EXPECT_FLOAT_EQ(scene.player->GetWeight(), 6 - scene.system->GetPlayerSettings()->DamagePunchGirl());
    EXPECT_EQ(std::count(states.begin(), states.end(), "StandUpState"), 1) << "one punch, then she lets her pass";
    EXPECT_GT(scene.Position().z, 30);
}

// Impact is asked directly with the heroine placed by hand, so the answer can be compared for
// exact offsets without anyone running.
TEST(PunchGirl, AHeroineWellToHerSideIsPushedStraightAhead) {
    test::HeroineScene scene;
    engine::Entity* seg = engine::Instantiate("segments/girl_arms.json");
    scene.Spawn();
    auto* girl = seg->GetComponentInChildren<game::GirlPunchObstacle>(true);
    const engine::Vec3 at = girl->GetTransform().Position();
    struct Case {
        float dx, dz;
        bool ahead;
    };
    for (const Case c : {Case{0, -2, false}, Case{0.5f, -2, false}, Case{1.5f, -2, true}, Case{-1.5f, -1, true}}) {
        scene.player->GetTransform().SetPosition(at + engine::Vec3{c.dx, 0, c.dz});
        // A fresh girl for every heroine: one that punched lets that heroine pass.
        engine::Entity* again = engine::Instantiate("segments/girl_arms.json");
        auto* fresh = again->GetComponentInChildren<game::GirlPunchObstacle>(true);
        fresh->GetTransform().SetPosition(at);
        const auto answer = fresh->Impact(*scene.player);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->TypeFightAss, game::TypeFightAss::None);
        EXPECT_FALSE(answer->IsDeath);
        // Points from the heroine to the girl. For dx 0.5, dz -2 it is (-0.5, 0, 2) normalized,
        // about (-0.24, 0, 0.97), which differs clearly from straight ahead, so the two branches
        // cannot be confused.
        const engine::Vec3 toHer = engine::Math::Normalized(at - scene.player->GetTransform().Position());
        if (c.ahead) EXPECT_EQ(answer->DirectionPlayer, engine::Math::Forward) << c.dx;
        else EXPECT_NEAR(glm::length(answer->DirectionPlayer - toHer), 0, 1e-4f) << c.dx;
        // Each case removes its own girl, so they do not pile up on the same spot.
        engine::World::Get().Destroy(again);
    }
}

}  // namespace
