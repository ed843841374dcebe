// Beams, jumps, pits, knock-back obstacles, gates, crawl zones and fans: what each answers the
// heroine's trigger dispatch at a given weight, on small obstacles written inline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/obstacles/beam_logic.h"
#include "game/obstacles/beam_obstacles.h"
#include "game/obstacles/fans.h"
#include "game/obstacles/jump_obstacles.h"
#include "game/obstacles/knock_back_obstacles.h"
#include "game/obstacles/track_zones.h"
#include "obstacle_fixture.h"

namespace {

using test::ObstacleFixture;

// The heroine's jump and passage events, as the movement states would receive them.
struct Heard {
    std::vector<game::JumpEventArgs> jumps;
    // Both events carry the same type, so they are kept in separate lists; otherwise a beam handed
    // over as a jump would go unnoticed.
    std::vector<game::ObstaclePosition> ways, beams;
    std::vector<game::SneakEventArgs> sneaks;
    // The handlers capture this, so a Heard must stay where it was built for as long as the player
    // can raise events.
    explicit Heard(game::PlayerHandler& p) {
        p.OnJumpPlayer.Subscribe([this](const game::JumpEventArgs& e) { jumps.push_back(e); });
        p.OnJumpPosition.Subscribe([this](const game::ObstaclePosition& e) { ways.push_back(e); });
        p.OnMovePosition.Subscribe([this](const game::ObstaclePosition& e) { beams.push_back(e); });
        p.OnSneakPlayer.Subscribe([this](const game::SneakEventArgs& e) { sneaks.push_back(e); });
    }
};

// All three kinds change their answer between weight 4 and 5. Up to 4 she gets the far landing;
// from 5 on JumpObstacle and HoleJumpObstacle offer a shorter one, while LandJumpObstacle offers
// none.
TEST(JumpObstacles, TheWeightPicksTheJump) {
    struct Case {
        const char* type;
        int weight;
        const char* marker;  // the landing marker handed over, "" for no jump
        game::JumpView view;
    };
    const Case cases[] = {
        {"JumpObstacle", 4, "Far", game::JumpView::Jump},      {"JumpObstacle", 5, "Short", game::JumpView::Jump},
        {"LandJumpObstacle", 4, "Far", game::JumpView::Usual}, {"LandJumpObstacle", 5, "", game::JumpView::Usual},
        {"HoleJumpObstacle", 4, "Far", game::JumpView::Hole},  {"HoleJumpObstacle", 5, "Short", game::JumpView::HoleStack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at weight " + std::to_string(c.weight));
        ObstacleFixture f;
        Heard heard(*f.player);
        // Only the fields that the type needs are added. The children below exist for every type,
        // so each reference finds its target.
        const std::string fields = std::string(c.type) == "JumpObstacle"
                                       ? R"("_destinationJumpFall": {"ref": "Short"}, "_hightJumpFall": {"ref": "Low"},)"
                                   : std::string(c.type) == "HoleJumpObstacle"
                                       ? R"("_destinationJumpStack": {"ref": "Short"}, "_hightJumpStack": {"ref": "Low"},
                                            "_colliderVar2": {"ref": "Lid"}, "_deadZone": {"ref": "Bottom"},)"
                                       : "";
        engine::Entity* jump = f.Build(R"({"name": "Jump", "components": [
            {"type": "BoxCollider", "size": [6, 2, 1], "isTrigger": true},
            {"type": ")" + std::string(c.type) + R"(", )" + fields + R"(
             "_destinationJump": {"ref": "Far"}, "_hightJump": {"ref": "High"}, "_forceJump": 9}],
            "children": [{"name": "Far"}, {"name": "High"}, {"name": "Short"}, {"name": "Low"}, {"name": "Lid"},
                         {"name": "Bottom"}]})");
        // Looked up by the shared interface, which lets the same checks run on all three types.
        auto* contract = jump->GetComponent<game::IJumping>();
        // The jump flag has to start false, since it is what later separates a granted jump from a
        // fatal collision.
        EXPECT_FALSE(contract->IsJump());
        // Weight 4 is tested as 4.9, so a jump that compared raw health rounded up would land in
        // the wrong row.
        f.SetHealth(static_cast<float>(c.weight) + 0.9f);  // the weight is the health truncated
        f.Enter(jump);
        if (!*c.marker) {
            EXPECT_TRUE(heard.jumps.empty());
            EXPECT_FALSE(contract->IsJump()) << "running into it now is fatal";
            continue;
        }
        ASSERT_EQ(heard.jumps.size(), 1u);
        EXPECT_EQ(heard.jumps[0].Destination->Name(), c.marker);
        EXPECT_EQ(heard.jumps[0].JumpViewPlayer, c.view);
        EXPECT_TRUE(contract->IsJump());
        // Only the pit has a lid and a bottom to switch off. Were the lid still active, there
        // would be no open hole to jump.
        if (std::string(c.type) == "HoleJumpObstacle") {
            EXPECT_FALSE(ObstacleFixture::Child(jump, "Lid")->ActiveSelf()) << "the pit opens as she arrives";
            EXPECT_FALSE(ObstacleFixture::Child(jump, "Bottom")->ActiveSelf());
        }
    }
}

// Joins the two halves of the rule: the trigger entry at weight 8 grants no jump, and the
// collision that follows then kills her.
TEST(JumpObstacles, RunningIntoALedgeSheCannotJumpIsFatal) {
    ObstacleFixture f;
    engine::Entity* ledge = f.Build(R"({"name": "Ledge", "components": [
        {"type": "BoxCollider", "size": [6, 2, 1]},
        {"type": "LandJumpObstacle", "_destinationJump": {"ref": "Top"}, "_hightJump": {"ref": "Top"}}],
        "children": [{"name": "Top"}]})");
    f.SetHealth(8);
    // The entry comes first to give the ledge its chance to grant a jump. Without it, the death
    // would say nothing about her weight.
    f.Enter(ledge);
    // Only the entity that was hit is filled in, and the event goes to the player, because it is
    // she who decides whether the hit is fatal.
    engine::Collision hit;
    hit.entity = ledge;
    engine::ComponentEvents::CollisionEnter(*f.player, hit);
    EXPECT_EQ(f.deaths, 1);
}

// Covers the default limit, the fixed landing, the landing by curve and a lost landing point. The
// last three share one fixture, so the number of ways grows from 1 to 3 through the test.
TEST(CurveJumpObstacle, HandsOverItsLandingPointsWhileSheIsLightEnough) {
    ObstacleFixture f;
    Heard heard(*f.player);
    // The extra text is spliced in after the last field of the component, so it has to begin with
    // a comma.
    auto build = [&](const std::string& extra) {
        return f.Build(R"({"name": "Trampoline", "components": [
            {"type": "BoxCollider", "size": [6, 2, 1], "isTrigger": true},
            {"type": "JumpCurveObstacle", "_endPoint": [{"ref": "A"}, {"ref": "B"}], "_colider": {"ref": ".#BoxCollider"},
             "_damageJump": 3, "_isVibro": true, "_deactiveObjects": [{"ref": "Hide"}])" + extra + R"(}],
            "children": [{"name": "A", "transform": {"position": [0, 0, 4]}}, {"name": "B", "transform": {"position": [0, 0, 9]}},
                         {"name": "Hide"}]})");
    };
    // Left at its default limit of -2 it is ignored at every health she can have.
    for (float health : {-2.0f, 0.0f, 10.0f}) {
        // Each health gets its own fixture, so nothing carries over from one try to the next.
        // Health -2 equals the limit, which shows that the limit itself is already too heavy.
        ObstacleFixture g;
        Heard h(*g.player);
        g.SetHealth(health);
        engine::Entity* off = g.Build(R"({"name": "T", "components": [{"type": "BoxCollider", "isTrigger": true},
            {"type": "JumpCurveObstacle", "_endPoint": [{"ref": "A"}], "_colider": {"ref": ".#BoxCollider"}}],
            "children": [{"name": "A"}]})");
        g.Enter(off);
        EXPECT_TRUE(h.ways.empty()) << health;
    }

    engine::Entity* trampoline = build(R"(, "_breakHealth": 11, "_duration": 0.8, "_typeObstaclePositiv": "Jump")");
    f.SetHealth(10.5f);
    f.Enter(trampoline);
    ASSERT_EQ(heard.ways.size(), 1u);
    const game::ObstaclePosition& way = heard.ways[0];
    EXPECT_EQ(way.TypeObstacle, game::TypeObstaclePositiv::Jump);
    // The end position is the first landing point, A at z 4; the full list, A and B, travels
    // alongside in MultiplyEnd.
    EXPECT_EQ(way.EndPosition, engine::Vec3(0, 0, 4));
    ASSERT_EQ(way.MultiplyEnd.size(), 2u);
    EXPECT_EQ(way.MultiplyEnd[1]->Name(), "B");
    EXPECT_FLOAT_EQ(way.Duration, 0.8f);
    EXPECT_EQ(way.Damage, 3);
    // The limit is passed on with the jump, so the receiver can compare her health with it again.
    EXPECT_EQ(way.MoreThenPlayerHealth, 11);
    EXPECT_TRUE(way.isVibro);
    // The collider is switched off on the first use, so a second entry cannot launch her again in
    // mid-flight.
    EXPECT_FALSE(trampoline->GetComponent<engine::Collider>()->Enabled()) << "taken once";
    EXPECT_FALSE(ObstacleFixture::Child(trampoline, "Hide")->ActiveSelf());

    // By curve: the heavier, the shorter and quicker.
    engine::Entity* curved = build(R"(, "_breakHealth": 11, "_isCurve": true,
        "_animatorCurveDuration": {"keys": [[0, 1.2, 0, 0], [10, 0.6, 0, 0]]},
        "_animatorCurveDirectionZ": {"keys": [[0, 8, 0, 0], [10, 3, 0, 0]]})");
    f.SetHealth(10);
    f.Enter(curved);
    ASSERT_EQ(heard.ways.size(), 2u);
    EXPECT_FLOAT_EQ(heard.ways[1].Duration, 0.6f);
    EXPECT_FLOAT_EQ(heard.ways[1].EndPosition.z, 3);

    // A curve jump whose landing point has gone says so and goes on.
    engine::Entity* broken = build(R"(, "_breakHealth": 11, "_isCurve": true)");
    f.world->Destroy(ObstacleFixture::Child(broken, "A"));
    // One frame is run so that the destruction has taken effect before she enters.
    f.world.Frames(1);
    std::vector<std::string> lines;
    // The listener writes into a local vector, so it is removed right after the entry and before
    // the lines are counted.
    const int token = engine::Log::AddListener([&](engine::LogLevel, std::string_view s) { lines.emplace_back(s); });
    f.Enter(broken);
    engine::Log::RemoveListener(token);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ERROR JUMP FINISH"), 1);
    // The error is reported and the jump still handed over; losing the landing point must not
    // leave her without an answer.
    EXPECT_EQ(heard.ways.size(), 3u);
}

// Either side of the limit: 39.9 walks and exactly 40 does not. The fixture's JSON sets no limit,
// so 40 is the obstacle's default.
TEST(BeamObstacle, WalkedOnceWhileLighterThanForty) {
    struct Case {
        float health;
        bool walks;
    };
    for (Case c : {Case{39.9f, true}, Case{40, false}}) {
        ObstacleFixture f;
        Heard heard(*f.player);
        // The trigger that notices her and the plank she walks on are separate entities, each with
        // a collider of its own, so a mix-up between the two would show.
        engine::Entity* beam = f.Build(R"({"name": "Beam", "children": [
            {"name": "Trigger", "components": [{"type": "BoxCollider", "size": [6, 2, 1], "isTrigger": true},
              {"type": "BeamObstacle", "_startPoint": {"ref": "Start"}, "_endPoint": {"ref": "End"},
               "_colider": {"ref": "Plank#BoxCollider"}, "_coliderTrigger": {"ref": "Trigger#BoxCollider"}}]},
            {"name": "Plank", "components": [{"type": "BoxCollider", "size": [0.5, 0.3, 10]}]},
            {"name": "Start", "transform": {"position": [0, 0, -5]}}, {"name": "End", "transform": {"position": [0, 0, 5]}}]})");
        engine::Entity* trigger = ObstacleFixture::Child(beam, "Trigger");
        f.SetHealth(c.health);
        f.Enter(trigger);
        EXPECT_EQ(heard.beams.size(), c.walks ? 1u : 0u) << c.health;
        // A beam is announced through OnMovePosition only, never as a jump.
        EXPECT_TRUE(heard.ways.empty());
        // Checked before the weight split because the trigger goes off in both cases; a heroine
        // who was too heavy gets no second try either.
        EXPECT_FALSE(trigger->GetComponent<engine::Collider>()->Enabled()) << "the beam is taken once";
        if (!c.walks) continue;
        const game::ObstaclePosition& way = heard.beams[0];
        EXPECT_EQ(way.StartPosition, engine::Vec3(0, 0, -5));
        EXPECT_EQ(way.EndPosition, engine::Vec3(0, 0, 5));
        // The collider handed over is the plank's and not the trigger's, which is already disabled
        // by now.
        EXPECT_EQ(way.ColliderObstacle.Get(), ObstacleFixture::Child(beam, "Plank")->GetComponent<engine::Collider>());
        EXPECT_EQ(way.MoreThenPlayerHealth, 40);
    }
}

// Takes each obstacle through its whole life: a punch, a repeat that comes too early, a second
// punch once the pause is over, and the smash when she has reached the breaking weight.
TEST(KnockBackObstacles, ALightHeroineIsThrownBackOnceASecondAHeavyOneSmashesThem) {
    struct Case {
        const char* type;
        float herZ;            // where she is against the obstacle at z 0
        engine::Vec3 push;     // the direction she is knocked along (she is thrown against it)
    };
    // The spinner turns its push around according to her side, while the cheese gives the same
    // push from both, so the two types differ only in the rows with z 1.
    const Case cases[] = {
        {"SpinnerObstacle", -1, {0, 0, 1}},   // met from the front: thrown back
        {"SpinnerObstacle", 1, {0, 0, -1}},   // caught from behind: thrown forward
        {"ChesseHoleObstacle", -1, {0, 0, 1}},
        {"ChesseHoleObstacle", 1, {0, 0, 1}},  // cheese always throws her back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " at z " + std::to_string(c.herZ));
        ObstacleFixture f;
        // The pieces wait beside it in the segment, as the spinner and the cheese have them.
        engine::Entity* segment = f.Build(R"({"name": "Segment", "children": [
            {"name": "O", "components": [{"type": "BoxCollider", "size": [6, 2, 1], "isTrigger": true},
              {"type": ")" + std::string(c.type) + R"(", "_breakingMin": 6, "_breakPieces": {"ref": "Pieces#BreakPieces"}}]},
            {"name": "Pieces", "components": [{"type": "BreakPieces", "_piece": {"asset": "obstacles/cheese_piece.json"},
                                               "_count": [2, 1, 1]}]}]})");
        engine::Entity* obstacle = ObstacleFixture::Child(segment, "O");
        // She stands half a unit off centre, yet the expected push has no x part: the direction
        // depends on front or back alone.
        f.At({0.5f, 0, c.herZ});
        // 5.9 is just short of the breaking minimum of 6.
        f.SetHealth(5.9f);
        f.Enter(obstacle);
        ASSERT_EQ(f.punches.size(), 1u);
        EXPECT_EQ(f.punches[0].PunchDirection, c.push);
        EXPECT_EQ(f.punches[0].TypeFightAss, game::TypeFightAss::Well);
        EXPECT_FALSE(f.punches[0].IsDead);
        // Leaving and entering again makes this a new contact, so it is the pause that stops the
        // second punch and not a trigger she never left.
        f.Leave(obstacle);
        f.Enter(obstacle);
        EXPECT_EQ(f.punches.size(), 1u) << "hit again within a second: once";
        f.world.Seconds(1.1f);
        f.Leave(obstacle);
        f.Enter(obstacle);
        EXPECT_EQ(f.punches.size(), 2u);

        // The pause is waited out once more before she grows. That way the unchanged punch count
        // proves that she smashed the obstacle and was not just spared by the pause.
        f.world.Seconds(1.1f);
        f.SetHealth(6);
        f.Leave(obstacle);
        f.Enter(obstacle);
        EXPECT_EQ(f.punches.size(), 2u);
        EXPECT_FALSE(obstacle->ActiveSelf()) << "smashed";
        // The pieces are looked for after a frame has run, not straight after the impact.
        f.world.Frames(1);
        EXPECT_EQ(f.world->FindAllWithTag("Barrier").size(), 2u) << "its pieces fly";
    }
}

// The approach zone decides ahead of time whether the bars behind it can touch her. Weight 5
// switches their collider off; weight 6, equal to _breakMin, leaves it on.
TEST(BeamsRotate, ALightHeroineSlipsThroughTheBars) {
    for (int weight : {5, 6}) {
        ObstacleFixture f;
        // Approach and Bars both hold a trigger, but only the approach is entered here, so the
        // test sees the decision and never a contact with the bars.
        engine::Entity* approach = f.Build(R"({"name": "Approach", "components": [
            {"type": "BoxCollider", "isTrigger": true},
            {"type": "BeamsRotate", "_breakMin": 6, "_colliderObstacle": {"ref": "Bars#BoxCollider"}}],
            "children": [{"name": "Bars", "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
        f.SetHealth(static_cast<float>(weight));
        f.Enter(approach);
        EXPECT_EQ(ObstacleFixture::Child(approach, "Bars")->GetComponent<engine::Collider>()->Enabled(), weight >= 6);
        EXPECT_TRUE(f.punches.empty()) << "never fatal";
    }
}

// Leaving the trigger is not enough to sink the gate; what counts is on which side of the gate's z
// of 10 she is when she leaves.
TEST(GatesObstacle, SinksOnceSheIsPastItNotWhenSheTurnsBack) {
    ObstacleFixture f;
    engine::Entity* gate = f.Build(R"({"name": "Gate", "transform": {"position": [0, 0, 10]}, "components": [
        {"type": "BoxCollider", "size": [3, 3, 0.3], "isTrigger": true},
        {"type": "GatesObstacle", "_gateGreen": {"ref": "Frame#MeshRenderer"}, "_matObstacle": {"asset": "materials/purple.json"}}],
        "children": [{"name": "Frame", "components": [{"type": "MeshRenderer", "mesh": "Box",
                                                       "materials": [{"asset": "materials/green.json"}]}]}]})");
    auto* frame = ObstacleFixture::Child(gate, "Frame")->GetComponent<engine::Renderer>();
    f.At({0, 0, 9.8f});
    f.Enter(gate);
    // The entry already swaps the frame's material, whichever way she goes afterwards.
    EXPECT_EQ(frame->SharedMaterial()->Name(), "Purple");
    f.At({0, 0, 9.5f});  // backs out the way she came
    f.Leave(gate);
    // A gate that sinks is more than 4 down after half a second, so a full second with no movement
    // is proof enough that it has not started.
    f.world.Seconds(1);
    EXPECT_FLOAT_EQ(gate->GetTransform().Position().y, 0);

    // The second entry must work after the retreat: backing out does not use the gate up.
    f.Enter(gate);
    f.At({0, 0, 10.3f});
    f.Leave(gate);
    f.world.Seconds(0.5f);
    const float y = gate->GetTransform().Position().y;
    // Halfway through, the gate must be between the road and its final depth, which shows that it
    // moves over time instead of jumping to the end.
    EXPECT_LT(y, -4);
    EXPECT_GT(y, -12);
    f.world.Seconds(5);
    // It comes to rest 12 below the road and goes no deeper, however long the world runs.
    EXPECT_NEAR(gate->GetTransform().Position().y, -12, 0.05f);
    EXPECT_TRUE(f.punches.empty());
}

// Entry sends one event with everything the crawl needs, and exit sends a separate event without
// data.
TEST(SneakObstacle, HandsHerItsCrawlSpeedsAndAnimation) {
    ObstacleFixture f;
    Heard heard(*f.player);
    engine::Entity* zone = f.Build(R"({"name": "Crawl", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "SneakObstacle", "_sneakSpeedForward": 3, "_sneakSpeedSide": 2.5,
         "_infoSneak": {"AnimationState": "Sneak", "AnimationParametrs": "AnimSpeed", "SpeedAnimation": 0}}]})");
    // A counter rather than a flag, so that a doubled exit event would fail as well.
    int left = 0;
    f.player->OnNotSneakPlayer.Subscribe([&] { ++left; });
    f.Enter(zone);
    ASSERT_EQ(heard.sneaks.size(), 1u);
    EXPECT_FLOAT_EQ(heard.sneaks[0].SpeedForward, 3);
    EXPECT_FLOAT_EQ(heard.sneaks[0].SpeedSide, 2.5f);
    // The state is written as text in the JSON and has to arrive as the enum value.
    EXPECT_EQ(heard.sneaks[0].InfSneak.AnimationState, game::AnimationState::Sneak);
    f.Leave(zone);
    EXPECT_EQ(left, 1);
}

// The fan tests give her a body and her authored fan curves.
struct FanFixture : ObstacleFixture {
    engine::Rigidbody* body;
    game::FanFx* fx;
    // The speed curve falls in a straight line from 3 at health 0 to 1 at health 10. The position
    // curve is a constant 1, so where she stands does not alter the push. Gravity is off, as there
    // is no need for a floor under her here.
    FanFixture() {
        body = player->GetEntity().AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        fx = player->GetEntity().AddComponent<game::FanFx>();
        fx->XSpeedAnimation = engine::AnimationCurve::Linear(0, 3, 10, 1);
        fx->XSpeedPositionAnimation = engine::AnimationCurve::Constant(-5, 5, 1);
        player->Setup(std::make_shared<game::HealthSystem>(37, -2, 0), nullptr);  // finds the body
    }
    // The direction goes through JSON like an authored fan, so the tests cover the reading of the
    // field too.
    engine::Entity* Fan(const char* name, engine::Vec3 direction) {
        return Build(std::string(R"({"name": ")") + name + R"(", "components": [{"type": "BoxCollider", "isTrigger": true},
            {"type": "FanObstacle", "_directoinFan": [)" + std::to_string(direction.x) + "," + std::to_string(direction.y) +
                     "," + std::to_string(direction.z) + "]}]}");
    }
    // Raises the trigger event on one chosen fan, which lets the tests overlap and leave streams
    // in any order without moving her.
    void Blow(engine::Entity* fan, bool in) {
        if (in) engine::ComponentEvents::TriggerEnter(*fan->GetComponent<game::FanObstacle>(), *collider);
        else engine::ComponentEvents::TriggerExit(*fan->GetComponent<game::FanObstacle>(), *collider);
    }
};

// All fans share one WindImpact on the heroine, which counts the streams she is in. The first
// entry adds it, each further one raises the count, and it goes when the count is back at zero.
TEST(Fans, OverlappingStreamsPushUntilSheHasLeftTheLast) {
    FanFixture f;
    std::vector<engine::Vec3> announced;
    f.player->OnFanActive.Subscribe([&](engine::Vec3 d) { announced.push_back(d); });
    engine::Entity* a = f.Fan("A", {1, 0, 0.5f});
    engine::Entity* b = f.Fan("B", {1, 0, 0});
    f.Blow(a, true);
    f.Blow(b, true);
    auto* wind = f.player->GetComponent<game::WindImpact>();
    ASSERT_TRUE(wind);
    EXPECT_EQ(wind->CountFan(), 2);
    // Each entry is announced, including the one into a stream that overlaps another.
    EXPECT_EQ(announced.size(), 2u);
    f.Blow(a, false);
    // Frames are run first, so a component wrongly marked for removal would be gone by the next
    // check.
    f.world.Frames(2);
    // Comparing pointers shows that the same component lives on and was not removed and added
    // anew.
    ASSERT_EQ(f.player->GetComponent<game::WindImpact>(), wind) << "still in B's stream";
    EXPECT_EQ(wind->CountFan(), 1);
    f.Blow(b, false);
    // After this frame the wind pointer must no longer be used, because the component it points to
    // has been removed.
    f.world.Frames(1);
    EXPECT_FALSE(f.player->GetComponent<game::WindImpact>()) << "out of every stream";
}

// The sideways push is the curve's value at her health times the fan's x. Health 5 lies halfway
// between 3 and 1, so the speed is 2, and an x of -1 makes it -2; the fan's z of 0.7 is dropped.
TEST(Fans, TheLighterSheIsTheHarderSheIsBlown) {
    struct Case {
        float health;
        engine::Vec3 direction;
        float perSecond;  // along x
    };
    const Case cases[] = {{0, {1, 0, 0}, 3}, {10, {1, 0, 0}, 1}, {5, {-1, 0, 0.7f}, -2}};
    for (const Case& c : cases) {
        FanFixture f;
        f.SetHealth(c.health);
        engine::Entity* fan = f.Fan("Fan", c.direction);
        f.Blow(fan, true);
        auto* wind = f.player->GetComponent<game::WindImpact>();
        ASSERT_TRUE(wind);
        // A time step of one second makes the returned push equal to the speed per second in the
        // table.
        const engine::Vec3 push = wind->Push(1);
        EXPECT_NEAR(push.x, c.perSecond, 1e-4f) << c.health;
        EXPECT_FLOAT_EQ(push.z, 0) << "the wind never pushes along the road";
    }
}

// Below 3 she gets the hit, from 3 to 7 inclusive the trampoline, and above 7 neither. The
// comparison uses her health and not the truncated weight: 7.5 would weigh 7 and still bounce.
TEST(Fans, AFanOverTheRoadPicksItsJumpByHerHealth) {
    struct Case {
        float health;
        bool hit, bounce;
    };
    const Case cases[] = {{2.9f, true, false}, {3, false, true}, {7, false, true}, {7.5f, false, false}};
    for (const Case& c : cases) {
        ObstacleFixture f;
        engine::Entity* fan = f.Build(R"({"name": "FanDown", "components": [{"type": "BoxCollider", "isTrigger": true},
            {"type": "FanDownObstacle", "_weighMintHit": 3, "_weightRun": 7, "_jumpHit": {"ref": "Hit"},
             "_jumpTrampoline": {"ref": "Bounce"}}], "children": [{"name": "Hit"}, {"name": "Bounce"}]})");
        f.SetHealth(c.health);
        engine::ComponentEvents::TriggerEnter(*fan->GetComponent<game::FanDownObstacle>(), *f.collider);
        // Both children are checked in every case, so leaving the wrong one active fails just as
        // choosing the wrong jump does.
        EXPECT_EQ(ObstacleFixture::Child(fan, "Hit")->ActiveSelf(), c.hit) << c.health;
        EXPECT_EQ(ObstacleFixture::Child(fan, "Bounce")->ActiveSelf(), c.bounce) << c.health;
    }
}

// The arrow turns 1.18 times her lean: 25 gives 29.5 and 50 gives 59. Angles arrive in the range 0
// to 360, so a lean the other way has to be read as negative first: 335 is -25, which becomes
// -29.5 and comes back as 330.5. Multiplying 335 directly would point the arrow somewhere else
// entirely.
TEST(BeamLogic, TheArrowExaggeratesHerLean) {
    ObstacleFixture f;
    engine::Entity* panel = f.Build(R"({"name": "Beam", "components": [{"type": "BeamLogic"}]})");
    auto* arrow = panel->GetComponent<game::BeamLogic>();
    struct Case {
        float root, arrow;
    };
    for (Case c : {Case{0, 0}, Case{25, 29.5f}, Case{50, 59}, Case{335, 330.5f}, Case{310, 301}})
        EXPECT_NEAR(arrow->ArrowAngle(c.root), c.arrow, 1e-3f) << c.root;
}

}  // namespace
