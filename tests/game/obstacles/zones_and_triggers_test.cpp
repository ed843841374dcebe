// Deadly zones, breakable blocks and their debris, sinking objects, and the small triggers that
// switch level objects as she passes.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/core/game_events.h"
#include "game/growth/treadmill_eats.h"
#include "game/level/treadmill.h"
#include "game/obstacles/deadly_obstacle.h"
#include "game/obstacles/destruction_manager.h"
#include "game/obstacles/hide_object_obstacle.h"
#include "game/obstacles/trigger_logic.h"
#include "game/states/beam_rig.h"
#include "obstacle_fixture.h"

namespace {

using test::ObstacleFixture;

// Follows the count of f.punches through one cycle of entering, leaving and entering again. It
// stays at 1 while she remains inside and reaches 2 only after Leave has re-armed the zone, so an
// extra impact during one stay shows up as a wrong size.
TEST(DeadlyZone, KillsOncePerEntryAndNotAfterTheFinish) {
    ObstacleFixture f;
    engine::Entity* zone = f.Build(R"({"name": "Water", "components": [
        {"type": "BoxCollider", "size": [10, 2, 10], "isTrigger": true}, {"type": "DeadlyObstacle"}]})");
    f.Enter(zone);
    ASSERT_EQ(f.punches.size(), 1u);
    // A death by zone is reported through the same record as a punch, with IsDead set, the
    // direction fixed to +z and no duration.
    EXPECT_TRUE(f.punches[0].IsDead);
    EXPECT_EQ(f.punches[0].PunchDirection, engine::Vec3(0, 0, 1));
    EXPECT_EQ(f.punches[0].TimeDuration, 0);

    f.player->HealthUpate(2);  // growing inside re-impacts it: still one death
    EXPECT_EQ(f.punches.size(), 1u);
    EXPECT_TRUE(zone->GetComponent<game::DeadlyObstacle>()->IsDeath());
    f.Leave(zone);
    EXPECT_FALSE(zone->GetComponent<game::DeadlyObstacle>()->IsDeath()) << "leaving re-arms it";
    f.Enter(zone);
    EXPECT_EQ(f.punches.size(), 2u);

    f.Leave(zone);
    // The Leave just above has already re-armed the zone, so the count staying at 2 is due to the
    // finish and not to the once-per-entry guard.
    f.player->AlternativeFinish(1);
    f.Enter(zone);
    EXPECT_EQ(f.punches.size(), 2u) << "after the finish a deadly zone is passed over";

    // Dead already, she is not knocked down again by the next zone on her way down.
    ObstacleFixture dead;
    engine::Entity* deeper = dead.Build(R"({"name": "Abyss", "components": [
        {"type": "BoxCollider", "size": [10, 2, 10], "isTrigger": true}, {"type": "DeadlyObstacle"}]})");
    // She dies through the health system before touching the zone, so deaths is already 1 at the
    // entry. It must still be 1 afterwards, with no punch recorded.
    dead.player->GetHealthSystem()->Die();
    dead.Enter(deeper);
    EXPECT_TRUE(dead.punches.empty());
    EXPECT_EQ(dead.deaths, 1);
}

TEST(DeadlyZone, ItsSplashPlaysAtHerHipsAndHigherWhileSheRollsOffABeam) {
    // fall puts the rig into a pose before the entry, and null leaves it alone. raise is the extra
    // height expected on top of her hips. The lambdas in the table capture nothing, which is what
    // lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*fall)(game::BeamFall&);
        float raise;
    };
    const Case cases[] = {
        {"running in", nullptr, 0},
        {"rolling off a beam", [](game::BeamFall& rig) { rig.Rotate(); }, game::DeadlyObstacle::SPLASH_RAISE_ROLLING},
        {"pitching off the road", [](game::BeamFall& rig) { rig.FallDown(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObstacleFixture f;
        // The hips hang 0.9 above her origin as a child, so they follow when she is moved. The
        // splash can then be told apart from one placed at her feet.
        engine::Entity* hips = f.world->CreateEntity("hips");
        hips->GetTransform().SetParent(&f.player->GetTransform());
        hips->GetTransform().SetLocalPosition({0, 0.9f, 0});
        // Has to exist before Setup runs below, because that is where the player looks for it.
        auto* rig = f.player->GetEntity().AddComponent<game::BeamFall>();
        f.player->SetRootHipsPlayer(hips);
        f.player->Setup(std::make_shared<game::HealthSystem>(37, -2, 0), nullptr);  // finds the rig
        // The pose is set before the entry, since the splash height is decided when she goes in.
        if (c.fall) c.fall(*rig);
        // playOnAwake is false so that a playing splash can only be the result of the entry.
        engine::Entity* zone = f.Build(R"({"name": "Water", "components": [
            {"type": "BoxCollider", "size": [10, 2, 10], "isTrigger": true},
            {"type": "DeadlyObstacle", "splashFX": {"ref": "Splash#ParticleSystem"}}],
          "children": [{"name": "Splash", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]})");
        // Moved off the origin on all three axes, so a splash left at the zone's own position
        // fails the checks. Her hips are then at y = -0.4 + 0.9 = 0.5, and only the rolling case
        // expects more than that.
        f.At({1.5f, -0.4f, 3});
        f.Enter(zone);
        auto* splash = ObstacleFixture::Child(zone, "Splash")->GetComponent<engine::ParticleSystem>();
        EXPECT_TRUE(splash->IsPlaying());
        const engine::Vec3 at = splash->GetTransform().Position();
        EXPECT_NEAR(at.x, 1.5f, 1e-4f);
        EXPECT_NEAR(at.y, -0.4f + 0.9f + c.raise, 1e-4f);
        EXPECT_NEAR(at.z, 3, 1e-4f);
    }
}

// Calls the zone's handlers directly instead of letting bodies fall into it, so each row tests one
// tag on one path: the trigger volume or a solid contact.
TEST(DeadlyZone, DebrisThatTouchesItIsRemoved) {
    ObstacleFixture f;
    engine::Entity* zone = f.Build(R"({"name": "Pit", "components": [
        {"type": "BoxCollider", "size": [10, 2, 10], "isTrigger": true}, {"type": "DeadlyObstacle"}]})");
    auto* deadly = zone->GetComponent<game::DeadlyObstacle>();
    struct Case {
        const char* tag;
        bool trigger;  // falls into the zone's volume, or touches a solid part of it
        bool removed;
    };
    // Barrier pieces go on both paths. An untagged piece survives the volume and a BarrierSmall
    // piece survives a contact, so the tag decides and not the mere touch.
    for (const Case& c : {Case{"Barrier", true, true}, Case{"Barrier", false, true}, Case{"Untagged", true, false},
                          Case{"BarrierSmall", false, false}}) {
        auto* piece = f.world->CreateEntity("Piece");
        piece->SetTag(c.tag);
        auto* box = piece->AddComponent<engine::BoxCollider>();
        auto* body = piece->AddComponent<engine::Rigidbody>();
        if (c.trigger) {
            engine::ComponentEvents::TriggerEnter(*deadly, *box);
        } else {
            // Stands in for what the physics would report, so the collider, body and entity must
            // all belong to the same piece.
            engine::Collision hit;
            hit.collider = box;
            hit.rigidbody = body;
            hit.entity = piece;
            engine::ComponentEvents::CollisionEnter(*deadly, hit);
        }
        // Removal takes effect with the frame, after which the raw pointer may dangle. The Ref is
        // taken beforehand because it turns false once its entity is gone, so !ref reads as
        // removed.
        engine::Ref<engine::Entity> ref(piece);
        f.world.Frames(1);
        EXPECT_EQ(!ref, c.removed) << c.tag << (c.trigger ? " in the volume" : " on contact");
    }
}

// A block of two pieces, one of them small, that does not fall.
constexpr const char* kBlock = R"({"name": "Crate", "transform": {"position": [0, 5, 20]}, "components": [
    {"type": "BoxCollider", "size": [2, 1, 1]},
    {"type": "Rigidbody", "useGravity": false, "angularDrag": 0, "drag": 0},
    {"type": "DestructionManager", "health": 4, "replacer": {"asset": "obstacles/brick_piece.json"},
     "replacerSmall": {"asset": "obstacles/iron_piece.json"}}],
  "children": [
    {"name": "Big", "transform": {"position": [-0.5, 0, 0]}},
    {"name": "Small", "tag": "BarrierSmall", "transform": {"position": [0.5, 0, 0]}},
    {"name": "Loose", "tag": "Barrier"}]})";

// Health goes 4, 2, 0 over two physics steps. The block has no drag, angular drag or gravity, so
// the spin stays at 50 and both steps cost the same.
TEST(BreakableBlock, SpinningWearsItDownEveryStepAndAtZeroItShattersIntoMovingPieces) {
    ObstacleFixture f;
    engine::Entity* block = f.Build(kBlock);
    auto* manager = block->GetComponent<game::DestructionManager>();
    auto* body = block->GetComponent<engine::Rigidbody>();
    // 50 rad/s x 0.05 is 2.5, which rounds to the even 2: two steps take 4 off.
    body->SetAngularVelocity({50, 0, 0});
    // The forward speed has no part in the wear here. It is there so the pieces can be shown to
    // inherit it: they must still exceed 2 of the original 3.
    body->SetVelocity({0, 0, 3});
    engine::Ref<engine::Entity> ref(block);
    // The pieces are put under the block's parent, not under the block, which is about to be
    // destroyed. An otherwise empty parent lets the loop below list them and nothing else.
    engine::Entity* parent = f.world->CreateEntity("Segment");
    block->GetTransform().SetParent(&parent->GetTransform());
    f.world->Step(0.02f);
    EXPECT_EQ(manager->Health(), 2);
    EXPECT_FALSE(manager->IsShattered());
    EXPECT_TRUE(f.wallBreaks.empty());
    f.world->Step(0.02f);  // the step ends its frame, which removes the shattered block
    EXPECT_FALSE(ref) << "exactly 0 shatters";
    EXPECT_EQ(f.wallBreaks, (std::vector<std::string>{"Crate"})) << "and is heard breaking once";
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < parent->GetTransform().ChildCount(); ++i) {
        engine::Entity& piece = parent->GetTransform().GetChild(i).GetEntity();
        pieces.push_back(piece.Name());
        // Holds for the small piece too: its source child was tagged BarrierSmall, but the
        // replacement carries Barrier, the tag a deadly zone removes.
        EXPECT_EQ(piece.Tag(), "Barrier");
        EXPECT_GT(piece.GetComponent<engine::Rigidbody>()->Velocity().z, 2) << "carries on with the block";
    }
    // Big becomes the replacer and Small, by its tag, the replacerSmall, in child order. Loose is
    // tagged Barrier and yields no piece.
    EXPECT_EQ(pieces, (std::vector<std::string>{"BrickPiece", "IronPiece"})) << "the loose piece is not replaced";
}

// Hands the collision to the manager directly so the damage is exact. It comes from the relative
// velocity in the hit and not from her own speed of 5, which would give 5 x 1.5 x 2 = 15 and
// shatter the block. Here 4 - 3 leaves 1.
TEST(BreakableBlock, AKnockCostsItsSpeedTimesTheMassAndStopsHer) {
    ObstacleFixture f;
    engine::Entity* block = f.Build(kBlock);
    auto* manager = block->GetComponent<game::DestructionManager>();
    auto* heroine = f.player->GetEntity().AddComponent<engine::Rigidbody>();
    heroine->SetMass(2);
    heroine->SetVelocity({0, 0, 5});
    engine::Collision hit;
    hit.rigidbody = heroine;
    hit.entity = &f.player->GetEntity();
    hit.relativeVelocity = {0, 0, 1.2f};  // 1.2 x 1.5 x 2 = 3.6: 3 off
    engine::ComponentEvents::CollisionEnter(*manager, hit);
    EXPECT_EQ(manager->Health(), 1);
    EXPECT_EQ(heroine->Velocity(), engine::Vec3(0, 0, 0));
    // She is given a new speed so that the zero checked next must come from the exit handler and
    // is not left over from the entry.
    heroine->SetVelocity({1, 0, 0});
    engine::ComponentEvents::CollisionExit(*manager, hit);
    EXPECT_EQ(heroine->Velocity(), engine::Vec3(0, 0, 0));
}

// Runs the same gate with _isHide on and off. With it on, the door is switched off during the
// entry itself; with it off, the door stays active and moves down over the following frames.
TEST(SinkingObject, VanishesOrSinksOnceSheHasPassedIntoIt) {
    for (bool hide : {true, false}) {
        ObstacleFixture f;
        // The raw string is closed around _isHide so the loop value can be spliced in as a bare
        // JSON true or false, without quotes.
        engine::Entity* gate = f.Build(R"({"name": "Gate", "components": [
            {"type": "BoxCollider", "size": [6, 2, 1], "isTrigger": true},
            {"type": "HideObjectObstacle", "_objectHide": {"ref": "Door"}, "_isHide": )" +
                                       std::string(hide ? "true" : "false") + R"(}],
          "children": [{"name": "Door", "transform": {"position": [0, 1, 0]}}]})");
        engine::Entity* door = ObstacleFixture::Child(gate, "Door");
        f.world.Frames(5);
        EXPECT_EQ(door->GetTransform().Position().y, 1) << "nothing before the impact";
        f.Enter(gate);
        // A gate of this kind neither hurts her nor counts as a death, though she enters it the
        // same way as a deadly zone.
        EXPECT_TRUE(f.punches.empty());
        EXPECT_FALSE(gate->GetComponent<game::HideObjectObstacle>()->IsDeath());
        if (hide) {
            EXPECT_FALSE(door->ActiveSelf());
            continue;
        }
        // One frame is enough to see the door below its starting height of 1, so the sinking
        // begins without a delay.
        f.world.Frames(1);
        const float first = door->GetTransform().Position().y;
        EXPECT_LT(first, 1);
        f.world.Seconds(5);
        // The door starts at 1 and settles 12 lower, at -11. Five seconds leave time for the whole
        // movement, and the tolerance allows for easing that only approaches the end.
        EXPECT_NEAR(door->GetTransform().Position().y, -11, 0.01) << "down by the offset, out of sight";
        EXPECT_TRUE(door->ActiveSelf());
    }
}

// The smallest component that can be woken through IActivateGirl. It counts calls, so a second
// wake-up would show as well as a missing one.
struct Girl : engine::Component, game::IActivateGirl {
    int woken = 0;
    void ActivateGirl() override { ++woken; }
};

// Each trigger kind is entered with a stranger's collider and with hers, except Off, which only
// she enters. The effect is read from the belt, from raised events or from the girl's counter.
TEST(Triggers, TheyActOnlyForTheHeroine) {
    ObstacleFixture f;
    engine::Entity* belt = f.Build(R"({"name": "Belt", "components": [{"type": "Treadmill"}],
      "children": [
        {"name": "On", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "ActivatedLogicObstacle"}]},
        {"name": "Off", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "DeactiveLogicObject"}]}]})");
    auto* treadmill = belt->GetComponent<game::Treadmill>();
    auto* stranger = f.world->CreateEntity("Rival")->AddComponent<engine::BoxCollider>();
    // Sends the event to every component on the entity, since the trigger logic sits beside the
    // collider. No physics step is involved, so the effect must be visible as soon as the call
    // returns.
    auto enter = [&](engine::Entity* e, engine::Collider& who) {
        for (auto& c : e->Components()) engine::ComponentEvents::TriggerEnter(*c, who);
    };
    // The stranger goes first, while the belt is still off; after her entry a wrong reaction to
    // him could not be seen.
    enter(ObstacleFixture::Child(belt, "On"), *stranger);
    EXPECT_FALSE(treadmill->IsActive());
    enter(ObstacleFixture::Child(belt, "On"), *f.collider);
    EXPECT_TRUE(treadmill->IsActive());
    enter(ObstacleFixture::Child(belt, "Off"), *f.collider);
    EXPECT_FALSE(treadmill->IsActive());

    // Each handler appends its own name to one list, so a single comparison at the end checks
    // which events were raised, how often and in what order.
    std::vector<std::string> raised;
    game::GameEvents::OnGameLeftBurger.Subscribe([&] { raised.push_back("LeftBurger"); });
    game::GameEvents::OnGameRightBurger.Subscribe([&] { raised.push_back("RightBurger"); });
    game::GameEvents::OnGameLeftBrocoli.Subscribe([&] { raised.push_back("LeftBrocoli"); });
    game::GameEvents::OnGameRightBrocoli.Subscribe([&] { raised.push_back("RightBrocoli"); });
    game::GameEvents::OnGameEatHide.Subscribe([&] { raised.push_back("EatHide"); });
    // The Cocumber kinds are expected to raise the Brocoli events. The names differ between the
    // level data and the events, so renaming one side alone breaks the link.
    for (const char* kind : {"LeftBurger", "RightBurger", "LeftCocumber", "RightCocumber"}) {
        engine::Entity* prop = f.Build(std::string(R"({"name": "Prop", "components": [{"type": "BoxCollider", "isTrigger": true},
            {"type": "ActiveObjectLogic", "_activeObject": ")") + kind + R"("}]})");
        enter(prop, *stranger);
        enter(prop, *f.collider);
    }
    engine::Entity* hide = f.Build(R"({"name": "Hide", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "DeactiveObjectLogic"}]})");
    enter(hide, *stranger);
    enter(hide, *f.collider);
    // Ten entries give five names: the stranger's five add nothing and hers add one each.
    EXPECT_EQ(raised, (std::vector<std::string>{"LeftBurger", "RightBurger", "LeftBrocoli", "RightBrocoli", "EatHide"}));

    auto* girl = f.world->CreateEntity("Girl")->AddComponent<Girl>();
    engine::Entity* wake = f.Build(R"({"name": "Wake", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "ActivetedObstacle"}]})");
    auto* waker = wake->GetComponent<game::ActivetedObstacle>();
    // The girl is a type of this test and is made in code, so the link is set by hand instead of
    // by a ref in the JSON.
    waker->SetGirlPunchObstacle(girl);
    engine::ComponentEvents::TriggerEnter(*waker, *stranger);
    EXPECT_EQ(girl->woken, 0);
    engine::ComponentEvents::TriggerEnter(*waker, *f.collider);
    EXPECT_EQ(girl->woken, 1);
}

}  // namespace
