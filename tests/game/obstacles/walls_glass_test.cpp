// Walls and glass as authored on their segments: the size each one asks of her, what happens on
// either side of it, and the crack, shatter and lane rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/obstacles/glass.h"
#include "game/obstacles/walls.h"
#include "obstacle_fixture.h"

namespace {

using test::ObstacleFixture;

// One table drives every kind of obstacle. Each case names a segment, the obstacle in it and her
// health, and carries a check built by one of the lambdas below for the expected outcome; the loop
// then enters the obstacle twice and compares what was heard breaking.
TEST(WallsAndGlass, EachLetsHerThroughFromItsThresholdOn) {
    struct Case {
        const char* name;
        const char* segment;
        const char* obstacle;
        float health;
        // What must hold after she runs into it.
        std::function<void(ObstacleFixture&, engine::Entity& obstacle)> check;
        // What the hub hears break (the obstacle, once, however often she runs into it).
        enum class Heard { Nothing, Glass, Wall } heard;
    };
    using enum Case::Heard;
    // Each of these factories captures its flag by value, because the returned check is stored in
    // the table and called long after the factory has returned. The ASSERT on the count comes
    // first so that punches[0] is read only when it exists.
    auto glass = [](bool breaks) {
        return [breaks](ObstacleFixture& f, engine::Entity& pane) {
            ASSERT_EQ(f.punches.size(), breaks ? 0u : 1u);
            if (!breaks) {
                EXPECT_TRUE(f.punches[0].IsDead) << "glass kills a light heroine";
            }
            EXPECT_EQ(pane.GetComponent<game::Glass_Vertical>()->IsBroken(), breaks);
        };
    };
    // Iron that gives way is switched off as a whole entity, whereas a pane stays active and is
    // merely marked broken.
    auto iron = [](bool breaks) {
        return [breaks](ObstacleFixture& f, engine::Entity& wall) {
            ASSERT_EQ(f.punches.size(), breaks ? 0u : 1u);
            if (!breaks) {
                EXPECT_FALSE(f.punches[0].IsDead) << "iron only knocks her down";
                EXPECT_EQ(f.punches[0].TypeFightAss, game::TypeFightAss::Well);
                EXPECT_EQ(f.punches[0].PunchDirection, engine::Vec3(0, 0, 1)) << "she is in front: thrown back";
            }
            EXPECT_EQ(wall.ActiveSelf(), !breaks);
        };
    };
    // Brick differs from the others in answering through the wall event at every weight and never
    // through a punch. What the threshold decides is whether the middle part, PunchWell, goes too.
    auto brick = [](bool breaks) {
        return [breaks](ObstacleFixture& f, engine::Entity& wall) {
            ASSERT_EQ(f.walls.size(), 1u) << "every impact punches through";
            EXPECT_TRUE(f.walls[0].IsDamage) << "and always costs the wall damage";
            EXPECT_NEAR(f.walls[0].PositionEnd.z, wall.GetTransform().Position().z + 3, 1e-3);
            EXPECT_EQ(ObstacleFixture::Child(&wall, "PunchWell")->ActiveSelf(), !breaks);
            EXPECT_TRUE(f.punches.empty());
        };
    };
    // The obstacle entered is only the zone. The floor that carries her is another branch under
    // the same parent, so the check climbs to the parent and looks at the floor's collider:
    // disabled means she drops through.
    auto floor = [](bool givesWay) {
        return [givesWay](ObstacleFixture& f, engine::Entity& zone) {
            engine::Entity* root = &zone.GetTransform().Parent()->GetEntity();
            EXPECT_EQ(ObstacleFixture::Child(root, "GlassFloor/Floor")->GetComponent<engine::Collider>()->Enabled(),
                      !givesWay);
            EXPECT_TRUE(f.punches.empty());
        };
    };
    // The pairs sit on both sides of each limit: 4 and 5 for the two panes, 6 for iron, 7 for
    // brick and 10 for the floor. Fractions just under a limit, such as 3.9 against 4, show that
    // health is not rounded up.
    const Case cases[] = {
        {"glass one below (3.9 weighs 3)", "segments/glass_a.json", "Pane", 3.9f, glass(false), Nothing},
        {"glass at its threshold", "segments/glass_a.json", "Pane", 4, glass(true), Glass},
        {"glass b, second pane one below", "segments/glass_b.json", "Pane_2", 4.5f, glass(false), Nothing},
        {"glass b, second pane at its threshold", "segments/glass_b.json", "Pane_2", 5, glass(true), Glass},
        {"iron one below", "segments/iron_wall.json", "IronWall", 5.99f, iron(false), Nothing},
        {"iron at its threshold", "segments/iron_wall.json", "IronWall", 6, iron(true), Wall},
        // Too light to take the middle out, she still knocks out the bricks in her way.
        {"brick just below (health, not weight)", "segments/brick_wall.json", "Wall", 6.9f, brick(false), Wall},
        {"brick at its threshold", "segments/brick_wall.json", "Wall", 7, brick(true), Wall},
        {"floor glass one below", "segments/floor_glass.json", "GlassZone", 9.5f, floor(false), Nothing},
        {"floor glass at its maximum", "segments/floor_glass.json", "GlassZone", 10, floor(true), Glass},
    };
    using Names = std::vector<std::string>;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for every case, since the event lists add up and a broken obstacle stays
        // broken.
        ObstacleFixture f;
        engine::Entity* segment = f.Segment(c.segment);
        engine::Entity* obstacle = ObstacleFixture::Child(segment, c.obstacle);
        ASSERT_TRUE(obstacle);
        // Subtracting the obstacle's own y puts her on the ground at height 0, at the same x and 1
        // unit in front of it, whatever height the obstacle is authored at.
        f.At(obstacle->GetTransform().Position() - engine::Vec3{0, obstacle->GetTransform().Position().y, 1});
        f.SetHealth(c.health);
        f.Enter(obstacle);
        c.check(f, *obstacle);
        // The second entry must not add another name to the break lists, nor break what held the
        // first time.
        f.Enter(obstacle);
        // Growing is tried only on something already broken. On one that held it could reach the
        // limit: 3.9 + 1 is 4.9, which weighs 4 and would break the first pane, so the empty list
        // expected for that case would no longer be right.
        if (c.heard != Nothing) f.player->HealthUpate(1);  // growing inside the broken one
        // Whole lists are compared, so a wrong name, a repeated one or a break reported as the
        // other kind all fail.
        EXPECT_EQ(f.glassBreaks, c.heard == Glass ? Names{c.obstacle} : Names{});
        EXPECT_EQ(f.wallBreaks, c.heard == Wall ? Names{c.obstacle} : Names{});
    }
}

// Impact is called directly at chosen moments, which separates the two limits on punches: the time
// between them and the number the wall may give before it goes inert.
TEST(WallsAndGlass, AnIronWallKnocksHerDownOncePerPunchDurationAndTowardWhereSheCameFrom) {
    struct Case {
        const char* name;
        bool deactive;
        int countBreak;
        float herZ;  // the wall stands at 0
        std::vector<float> hits;  // seconds after the first
        int punches;
        engine::Vec3 direction;
    };
    // In the third row the hits are 1.1 seconds apart, longer than the punch duration, so the
    // single punch can only come from the count of 1. The last row puts her at z 1, behind the
    // wall, and the direction flips.
    const Case cases[] = {
        {"twice within a second: once", false, 0, -1, {0, 0.5f}, 1, {0, 0, 1}},
        {"again after the punch duration", false, 0, -1, {0, 0.5f, 1.1f}, 2, {0, 0, 1}},
        {"inert once its count is used up", true, 1, -1, {0, 1.1f, 2.2f}, 1, {0, 0, 1}},
        {"from behind she is thrown forward", false, 0, 1, {0}, 1, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObstacleFixture f;
        engine::Entity* wall = f.Build(R"({"name": "Iron", "components": [
            {"type": "BoxCollider", "size": [6, 3, 0.6], "isTrigger": true},
            {"type": "WallIronObstacle", "_isDeactive": )" + std::string(c.deactive ? "true" : "false") +
                                       R"(, "_countBreak": )" + std::to_string(c.countBreak) + "}]}");
        f.At({0, 0, c.herZ});
        f.SetHealth(3);
        float elapsed = 0;
        for (float at : c.hits) {
            // The hit times count from the first hit, so only the difference is waited: 0, 1.1,
            // 2.2 waits 0, then 1.1, then 1.1.
            f.world.Seconds(at - elapsed);
            elapsed = at;
            wall->GetComponent<game::WallIronObstacle>()->Impact(f.player->Weight(), *f.player);
        }
        ASSERT_EQ(static_cast<int>(f.punches.size()), c.punches);
        // The direction runs opposite to the throw: she stands at z -1 and is thrown back toward
        // negative z, yet the value is +1.
        EXPECT_EQ(f.punches[0].PunchDirection, c.direction);
        // A wall that has used up its count stays in place and active; it only stops punching.
        EXPECT_TRUE(wall->ActiveSelf());
    }
}

// The authored grille knocks her back once; by the time she has stood up (a second at least) and
// come back, its bars are above her head, so she runs under it rather than through them.
TEST(WallsAndGlass, AnIronGrilleWhoseKnockBacksAreUsedUpLiftsOutOfHerWay) {
    constexpr float kHerHeight = 1.6f;  // the top of her capsule
    // Takes the lowest world-space bottom edge of all renderers under the grille, so it follows
    // the bars as they move. With no renderers it would return 1e9, which the closed check below
    // would reject.
    auto lowestBar = [](engine::Entity* grille) {
        float lowest = 1e9f;
        for (auto* bar : grille->GetComponentsInChildren<engine::Renderer>())
            lowest = std::min(lowest, bar->WorldBounds().Min().y);
        return lowest;
    };
    ObstacleFixture f;
    engine::Entity* grille = ObstacleFixture::Child(f.Segment("segments/iron_wall.json"), "IronWall");
    ASSERT_TRUE(grille);
    auto* iron = grille->GetComponent<game::WallIronObstacle>();
    EXPECT_LE(lowestBar(grille), 0) << "closed, its bars reach down into the road";
    f.At(grille->GetTransform().Position() - engine::Vec3{0, grille->GetTransform().Position().y, 1});
    f.SetHealth(3);
    f.Enter(grille);
    ASSERT_EQ(f.punches.size(), 1u);
    // Opening starts with the knock-back that uses up the count, not when she returns.
    EXPECT_TRUE(iron->IsOpening());
    f.world.Seconds(1);
    // One second is the shortest time she needs to stand up, so by then the bars must clear 1.6 +
    // 0.3 = 1.9.
    EXPECT_GT(lowestBar(grille), kHerHeight + 0.3f);
    const engine::Vec3 open = grille->GetTransform().Position();
    f.world.Seconds(2);
    EXPECT_NEAR(grille->GetTransform().Position().y, open.y, 0.2f) << "it stays open";
    EXPECT_TRUE(grille->ActiveSelf());
    // Three seconds have passed since the first hit, well over the punch duration, so it is the
    // used-up count that spares her here and not the pause between punches.
    f.Enter(grille);
    EXPECT_EQ(f.punches.size(), 1u) << "and lets her pass";

    // One that knocks her back every time stays shut.
    ObstacleFixture again;
    // Built without the deactivation fields, so this wall runs on its defaults and may knock her
    // back without end.
    engine::Entity* shut = again.Build(R"({"name": "Iron", "components": [
        {"type": "BoxCollider", "size": [6, 3, 0.6], "isTrigger": true}, {"type": "WallIronObstacle"}]})");
    again.At({0, 0, -1});
    again.SetHealth(3);
    again.Enter(shut);
    ASSERT_EQ(again.punches.size(), 1u);
    again.world.Seconds(1);
    EXPECT_FALSE(shut->GetComponent<game::WallIronObstacle>()->IsOpening());
    EXPECT_EQ(shut->GetTransform().Position(), engine::Vec3(0, 0, 0));
}

// The level counts the thresholds at or below the weight, less one. Weight 12 reaches 5 and 10,
// giving 2 - 1 = 1; exactly 5 counts as reached and gives 0; below the first it is -1, meaning no
// crack. Past the last threshold the level stops rising.
TEST(FloorGlass, CrackLevelIsTheThresholdsReachedMinusOne) {
    const std::vector<int> range{5, 10, 15};
    struct Case {
        int weight, level;
    };
    for (const Case& c : {Case{12, 1}, Case{4, -1}, Case{5, 0}, Case{15, 2}, Case{30, 2}, Case{-2, -1}})
        EXPECT_EQ(game::Glass::CrackLevel(range, c.weight), c.level) << "weight " << c.weight;
    // With no thresholds there is nothing to reach, so the result is the same -1 as for a weight
    // that is too low.
    EXPECT_EQ(game::Glass::CrackLevel({}, 7), -1);
}

// A pane of three pieces in a row along the road, 0, 2 and 5 ahead of her feet.
constexpr const char* kPane = R"({"name": "Pane", "components": [
    {"type": "Glass", "_weightRange": [5, 10, 15, 20, 25, 30], "_maxBreak": 5, "maxRad": 4}],
  "children": [
    {"name": "piece", "transform": {"position": [0, 0, 1]}},
    {"name": "piece", "transform": {"position": [0, 0, 3]}},
    {"name": "piece", "transform": {"position": [0, 0, 6]}}]})";

// Steps one pane through rising and falling weights in a fixed order; each stage builds on the
// tilt left by the one before. The crack radius is maxRad x level / _maxBreak, and a piece outside
// it keeps the level it had.
TEST(FloorGlass, PiecesNearHerTiltMoreTheHeavierSheIsAndNeverBack) {
    ObstacleFixture f;
    engine::Entity* pane = f.Build(kPane);
    auto* glass = pane->GetComponent<game::Glass>();
    ASSERT_EQ(glass->Pieces().size(), 3u);
    auto tilt = [&](std::size_t i) { return glass->Pieces()[i]->GetTransform().LocalEulerAngles(); };
    // The player and weight are set on the glass by hand, so no trigger zone is needed and each
    // weight takes effect on the frames run after it.
    glass->player = &f.player->GetEntity();

    glass->weightPlayer = 4;  // below the first threshold: no crack at all
    f.world.Frames(3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(tilt(i), engine::Vec3(0, 0, 0)) << "piece " << i;
    EXPECT_EQ(glass->fractureMagnitude, -1);

    glass->weightPlayer = 12;  // level 1: cracks within 4 x 1/5 of her
    f.world.Frames(2);
    EXPECT_EQ(glass->fractureMagnitude, 1);
    EXPECT_NEAR(glass->Levels()[0], 2, 1e-4) << "right under her: 2 x 1 x level 1";
    EXPECT_EQ(glass->Levels()[1], 0) << "2 away is beyond the crack radius of level 1";

    // 26 reaches the thresholds 5, 10, 15, 20 and 25, so the level is 4 and the radius 4 x 4/5 =
    // 3.2: past the piece at 2, short of the one at 5.
    glass->weightPlayer = 26;  // level 4: radius 3.2 reaches the second piece
    f.world.Frames(2);
    const float second = glass->Levels()[1];
    EXPECT_NEAR(second, 2 * 0.5f * 4, 1e-4);
    EXPECT_EQ(glass->Levels()[2], 0);

    // 12 is level 1 again with a radius of only 0.8, yet the second piece must hold its old value,
    // because cracks never heal.
    glass->weightPlayer = 12;  // lighter again: the tilt stays
    f.world.Frames(2);
    EXPECT_NEAR(glass->Levels()[1], second, 1e-6);
    EXPECT_FALSE(glass->IsBreaking());

    glass->weightPlayer = 30;  // level 5: the pane collapses from under her outward
    // One starting height serves for both pieces compared below, as all three are authored at y 0.
    const float y0 = glass->Pieces()[0]->GetTransform().Position().y;
    // Few frames on purpose: long enough for the nearest piece to drop, too short for the collapse
    // to travel out to the last one.
    f.world.Frames(5);
    EXPECT_TRUE(glass->IsBreaking());
    EXPECT_LT(glass->Pieces()[0]->GetTransform().Position().y, y0);
    EXPECT_EQ(glass->Pieces()[2]->GetTransform().Position().y, y0) << "the collapse has not reached 5 away yet";

    glass->player.Reset();  // she is gone: the pieces keep falling for 3 s, then stay
    f.world.Seconds(3.2f);
    const float settled = glass->Pieces()[0]->GetTransform().Position().y;
    f.world.Seconds(0.5f);
    EXPECT_EQ(glass->Pieces()[0]->GetTransform().Position().y, settled);
}

// At 9 she stands on the glass, one below its limit of 10. Growing by 1 while inside has to repeat
// the impact without a new entry, or a heroine who reaches the limit in the zone would stay up.
TEST(FloorGlass, GrowingOnItToItsMaximumDropsHerAtOnce) {
    ObstacleFixture f;
    engine::Entity* segment = f.Segment("segments/floor_glass.json");
    engine::Entity* zone = ObstacleFixture::Child(segment, "GlassZone");
    auto* floor = ObstacleFixture::Child(segment, "GlassFloor/Floor")->GetComponent<engine::Collider>();
    f.SetHealth(9);
    f.At(zone->GetTransform().Position());
    f.Enter(zone);
    EXPECT_TRUE(floor->Enabled());
    f.player->HealthUpate(1);
    EXPECT_FALSE(floor->Enabled()) << "the re-impact of the grown heroine gives way";
    f.Leave(zone);
    // Leaving clears the glass's reference to her, so the pane stops reacting to someone who is no
    // longer on it.
    EXPECT_FALSE(ObstacleFixture::Child(segment, "GlassFloor")->GetComponent<game::Glass>()->player);
}

// The x at which she enters picks one of two lateral ranges, with the split between 0.92 and 0.93.
// Even x -2, far outside both, gets the lower range.
TEST(VerticalWall, TheLaneSheEntersIsTheOneSheKeeps) {
    struct Case {
        float x;
        engine::Vec2 clamp;
    };
    for (const Case& c : {Case{0.92f, {-0.35f, 0.66f}}, Case{0.93f, {1.98f, 3.6f}}, Case{-2, {-0.35f, 0.66f}}}) {
        ObstacleFixture f;
        engine::Entity* wall = f.Build(R"({"name": "Lane", "components": [
            {"type": "BoxCollider", "size": [6, 2, 10], "isTrigger": true}, {"type": "VerticalWallObstacle"}]})");
        // Records both messages in order: the range when she enters, then the release when she
        // leaves.
        std::vector<std::pair<bool, engine::Vec2>> told;
        f.player->OnClampVerticalWell.Subscribe([&](bool on, engine::Vec2 v) { told.emplace_back(on, v); });
        f.At({c.x, 0, 0});
        engine::ComponentEvents::TriggerEnter(*wall->GetComponent<game::VerticalWallObstacle>(), *f.collider);
        engine::ComponentEvents::TriggerExit(*wall->GetComponent<game::VerticalWallObstacle>(), *f.collider);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_TRUE(told[0].first);
        EXPECT_EQ(told[0].second, c.clamp) << "x " << c.x;
        // The release carries false and a zero range, so a listener has to look at the flag before
        // using the numbers.
        EXPECT_EQ(told[1], std::make_pair(false, engine::Vec2(0, 0)));
    }
}

TEST(GlassPane, ShardsFlyOffForHalfASecondShrinkingInTheSecondQuarterOnce) {
    ObstacleFixture f;
    engine::Entity* segment = f.Segment("segments/glass_a.json");
    engine::Entity* pane = ObstacleFixture::Child(segment, "Pane");
    auto* shatter = pane->GetComponent<game::Glass_Vertical>();
    engine::Entity* pieces = ObstacleFixture::Child(pane, "Pieces");
    engine::Entity* intact = ObstacleFixture::Child(pane, "Glass");
    ASSERT_FALSE(shatter->Pieces().empty());
    EXPECT_FALSE(pieces->ActiveSelf());
    engine::Transform& shard = shatter->Pieces()[0]->GetTransform();
    // Position and scale are taken before the break, as shattering moves the whole group sideways
    // and later scales each shard.
    const engine::Vec3 start = shard.Position();
    const engine::Vec3 scale = shard.LocalScale();

    shatter->ToGlassBreak(0.5f);
    f.world.Frames(2);
    // The intact pane and the shards change places; both showing at once would draw the glass
    // twice.
    EXPECT_FALSE(intact->ActiveSelf());
    EXPECT_TRUE(pieces->ActiveSelf());
    EXPECT_NEAR(pieces->GetTransform().LocalPosition().x, 0.5f, 1e-5) << "the shards centre on her";
    f.world.Seconds(0.2f);
    EXPECT_GT(shard.Position().z, start.z + 0.5f) << "flying away from her";
    EXPECT_GT(engine::Math::Distance(shard.Position(), start), 1.5f);
    EXPECT_EQ(shard.LocalScale(), scale) << "full size in the first quarter second";
    f.world.Seconds(0.15f);
    EXPECT_LT(shard.LocalScale().x, scale.x);
    // Comparing the y to x ratio shows that the shrinking is uniform rather than a flattening
    // along one axis.
    EXPECT_NEAR(shard.LocalScale().y / shard.LocalScale().x, scale.y / scale.x, 1e-3) << "keeping its shape";
    f.world.Seconds(0.2f);
    EXPECT_FALSE(pieces->ActiveSelf()) << "gone after half a second";

    const engine::Vec3 gone = shard.Position();
    // A different offset is passed this time. If the second call did anything, the group would be
    // centred on 0 instead of 0.5 and the shard's position would change.
    shatter->ToGlassBreak(0);
    f.world.Frames(3);
    EXPECT_FALSE(pieces->ActiveSelf()) << "a pane shatters once";
    EXPECT_EQ(shard.Position(), gone);
}

}  // namespace
