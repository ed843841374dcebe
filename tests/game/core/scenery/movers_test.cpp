// The authored movers and switches: how each loop type runs its clock, what each kind does with
// the progress, the commands they send on the way, and the platform they carry a character on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/content/template.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/core/scenery/game_command_receiver.h"
#include "game/core/scenery/rotate_objects.h"
#include "game/core/scenery/send_game_command.h"
#include "game/core/scenery/simple_activation.h"
#include "game/core/scenery/simple_transformer.h"
#include "game/level/platform.h"
#include "support/test_world.h"
#include "template_fixture.h"

namespace {

using engine::Json;
using game::GameCommandType;

using scenery_test::FromJson;

// A receiver with one mover of `kind` answering Start.
Json Mover(const char* kind, Json fields) {
    // `fields` is the function's own copy, so these keys do not reach the caller's object, and a
    // "type" or "interactionType" already in it is overwritten. Keys for the entity itself, such
    // as "transform" or "children", have to be set on the returned object instead.
    fields["type"] = kind;
    fields["interactionType"] = "Start";
    return {{"name", "Mover"}, {"components", {{{"type", "GameCommandReceiver"}}, fields}}};
}

// Steps until `seconds` of game clock have passed since `from` (whole physics steps).
void RunUntil(test::TestWorld& w, float from, float seconds) {
    // The slack of 1e-4 keeps float rounding in `from + seconds` from costing one physics step too
    // many. `from` has to be a reading of the physics clock, since that is what it is compared
    // with.
    w->StepUntil([&] { return engine::Time::FixedTime() >= from + seconds - 1e-4f; });
}

TEST(Movers, EachLoopTypeRunsItsClock) {
    struct Case {
        const char* loop;
        std::vector<float> expected;  // position at 0.5, 1.3, 2.5, 3.1 s with runs of 2 s
        bool endsSwitchedOff;
    };
    // 2.5 s is 1.25 runs of 2 s: Once rests at 1, the ping-pongs are a quarter of the way back at
    // 0.75, Repeat has begun again at 0.25. 3.1 s is 1.55 runs, which gives 1, 0.45 and 0.55 in
    // the same way.
    const Case cases[] = {
        {"Once", {0.25f, 0.65f, 1, 1}, true},
        {"PingPong", {0.25f, 0.65f, 0.75f, 0.45f}, false},
        {"PingPongBack", {0.25f, 0.65f, 0.75f, 0.45f}, false},
        {"Repeat", {0.25f, 0.65f, 0.25f, 0.55f}, false},
    };
    const float at[] = {0.5f, 1.3f, 2.5f, 3.1f};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.loop);
        test::TestWorld w;
        engine::Entity* e = FromJson(Mover("SimpleRotator", {{"loopType", k.loop}, {"duration", 2}}));
        auto* mover = e->GetComponent<game::SimpleRotator>();
        w.Frames(2);
        RunUntil(w, 0, 1);  // idle until its command
        EXPECT_FALSE(mover->activate);
        EXPECT_EQ(mover->position, 0);
        e->GetComponent<game::GameCommandReceiver>()->Receive(GameCommandType::Start);
        // Read once, right after the command. The four sample times all count from here, so the
        // overshoot of one wait does not add to the next.
        const float started = engine::Time::FixedTime();
        for (int i = 0; i < 4; ++i) {
            RunUntil(w, started, at[i]);
            // Physics runs at 50 steps a second, so one step moves a 2 s run by 0.01; the
            // tolerance allows for being a single step off.
            EXPECT_NEAR(mover->position, k.expected[std::size_t(i)], 0.011f) << "at " << at[i];
        }
        EXPECT_EQ(!mover->Enabled(), k.endsSwitchedOff);
        if (k.endsSwitchedOff) {
            // The direction is turned round at the end of a Once run although the position stays
            // at 1.
            EXPECT_EQ(mover->direction, -1);
        }
    }
}

TEST(Movers, EachKindAppliesTheBlendOfItsCurve) {
    test::TestWorld w;
    // Zero tangents ease in and out: a quarter of the run is 0.15625 of the way.
    const Json eased = {{"keys", {{0, 0, 0, 0}, {1, 1, 0, 0}}}};
    // The curve is p * p * (3 - 2 * p), so at p = 0.25 it gives 0.0625 * 2.5 = 0.15625. A straight
    // blend would give 0.25, far outside the tolerances below.
    const float b = 0.15625f;
    Json scaled = Mover("SimpleScaler", {{"loopType", "Once"}, {"duration", 2}, {"accelCurve", eased},
                                         {"transform", {{"ref", "Banner"}}}, {"start", 0.5}, {"end", 2.5}});
    scaled["children"] = {{{"name", "Banner"}}};
    Json translated = Mover("SimpleTranslator", {{"loopType", "Once"}, {"duration", 2}, {"accelCurve", eased},
                                                 {"rigidbody", {{"ref", "Slab#Rigidbody"}}},
                                                 {"start", {0, 0, -2}}, {"end", {4, 0, 2}}});
    // The offset of 10 tells a path in the mover's own space from one in world space: with the
    // mover at the origin both would give the same numbers.
    translated["transform"] = {{"position", {10, 0, 0}}};
    translated["children"] = {{{"name", "Slab"},
                               {"transform", {{"position", {0, 0, -2}}}},
                               {"components", {{{"type", "BoxCollider"}}, {{"type", "Rigidbody"}, {"isKinematic", true}}}}}};
    engine::Entity* rotator = FromJson(Mover("SimpleRotator", {{"loopType", "Once"}, {"duration", 2}, {"accelCurve", eased},
                                                               {"axis", {0, 1, 0}}, {"start", 10}, {"end", 90}}));
    engine::Entity* scaler = FromJson(scaled);
    engine::Entity* translator = FromJson(translated);
    w.Frames(2);
    // All three get the command between the same two steps, so one wait brings each of them to a
    // quarter of its run.
    for (engine::Entity* e : {rotator, scaler, translator})
        e->GetComponent<game::GameCommandReceiver>()->Receive(GameCommandType::Start);
    RunUntil(w, engine::Time::FixedTime(), 0.5f);
    w.Frames(1);  // the translator's move is applied by the next physics step

    ASSERT_NEAR(rotator->GetComponent<game::SimpleRotator>()->position, 0.25f, 0.011f);
    // The extra frame may take the translator a step further, so its blend is worked out from the
    // progress it really has. At 0.26 instead of 0.25 the slab would be about 0.046 further on,
    // more than the 0.02 allowed below.
    const float p = translator->GetComponent<game::SimpleTranslator>()->position;
    const float bt = p * p * (3 - 2 * p);
    // 10 + 80 * 0.15625 = 22.5 degrees; one physics step more is about 0.9, still within the
    // tolerance.
    EXPECT_NEAR(rotator->GetTransform().LocalEulerAngles().y, 10 + 80 * b, 1.0f);
    EXPECT_NEAR(scaler->GetTransform().Find("Banner")->LocalScale().x, 0.5f + 2 * b, 0.05f);
    // Only x is scaled; the other axis keeps its authored 1.
    EXPECT_EQ(scaler->GetTransform().Find("Banner")->LocalScale().y, 1);
    // The path is in the mover's own space (here 10 to the right).
    const engine::Vec3 body = translator->GetTransform().Find("Slab")->GetEntity().GetComponent<engine::Rigidbody>()->Position();
    EXPECT_NEAR(body.x, 10 + 4 * bt, 0.02f);
    EXPECT_NEAR(body.z, -2 + 4 * bt, 0.02f);
}

// A receiver with a handler that counts, for the movers' own commands.
struct Counter {
    engine::Entity* entity;
    int count = 0;
    std::vector<float> times;
    engine::Subscription registration;
    // The handler captures `this`, so a Counter has to stay where it was built: a copy or a moved
    // one would leave the handler counting in the old object.
    explicit Counter(test::TestWorld& w, const char* name) : entity(w->CreateEntity(name)) {
        auto* r = entity->AddComponent<game::GameCommandReceiver>();
        registration = r->Register(GameCommandType::Start, [this] {
            ++count;
            times.push_back(engine::Time::TimeSinceStart());
        });
    }
    // The sender sits on `holder` but points at this counter's receiver. That lets it share an
    // entity with a mover that also answers Start without setting that mover off again. The
    // command has to be Start, the only one the counter has a handler for.
    game::SendGameCommand* SenderOn(engine::Entity* holder) {
        auto* s = holder->AddComponent<game::SendGameCommand>();
        s->interactionType = GameCommandType::Start;
        s->interactiveObject = entity->GetComponent<game::GameCommandReceiver>();
        return s;
    }
};

TEST(Movers, APingPongBackMoverSendsAtEveryTurnAndAOnceMoverWhenItEnds) {
    test::TestWorld w;
    Counter turns(w, "Turns"), ends(w, "Ends"), starts(w, "Starts");
    engine::Entity* back = FromJson(Mover("SimpleRotator", {{"loopType", "PingPongBack"}, {"duration", 2}}));
    engine::Entity* once = FromJson(Mover("SimpleRotator", {{"loopType", "Once"}, {"duration", 1.5}}));
    auto* backMover = back->GetComponent<game::SimpleRotator>();
    auto* onceMover = once->GetComponent<game::SimpleRotator>();
    backMover->OnLoopChanged = turns.SenderOn(back);
    backMover->OnStartCommand = starts.SenderOn(w->CreateEntity("StartCue"));
    onceMover->OnStopCommand = ends.SenderOn(once);
    w.Frames(2);
    backMover->GetComponent<game::GameCommandReceiver>()->Receive(GameCommandType::Start);
    onceMover->GetComponent<game::GameCommandReceiver>()->Receive(GameCommandType::Start);
    // The same clock the counters note their times on, so the differences below can be compared
    // directly.
    const float started = engine::Time::TimeSinceStart();
    // Checked before any step: the start command goes out while the mover handles its own.
    EXPECT_EQ(starts.count, 1);
    // With runs of 2 s the turns fall at 2, 4 and 6 s. 6.5 s takes in the third and stays clear of
    // the fourth at 8 s.
    w.Seconds(6.5f);
    ASSERT_EQ(turns.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(turns.times[std::size_t(i)] - started, 2.0f * float(i + 1), 0.04f) << i;
    EXPECT_EQ(ends.count, 1);
    EXPECT_NEAR(ends.times[0] - started, 1.5f, 0.04f);
    EXPECT_FALSE(onceMover->Enabled());
    EXPECT_TRUE(backMover->activate);
}

TEST(Movers, ATranslatingPlatformCarriesTheCharacterStandingOnIt) {
    test::TestWorld w;
    Json mover = Mover("SimpleTranslator", {{"loopType", "PingPong"}, {"duration", 2},
                                            {"rigidbody", {{"ref", "Slab#Rigidbody"}}},
                                            {"start", {-1, 0, 0}}, {"end", {1, 0, 0}}});
    // Top's box is 0.2 high and centred at -0.1, so its upper face lies at the slab's y = 0.
    // Rider's trigger fills the 2 units above that face, where a character's body is.
    mover["children"] = {
        {{"name", "Slab"},
         {"transform", {{"position", {-1, 0, 0}}}},
         {"components", {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}}},
         {"children",
          {{{"name", "Top"}, {"components", {{{"type", "BoxCollider"}, {"size", {4, 0.2, 4}}, {"center", {0, -0.1, 0}}}}}},
           {{"name", "Rider"},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {4, 2, 4}}, {"center", {0, 1, 0}}, {"isTrigger", true}},
              {{"type", "Platform"}, {"layers", {"Player"}}}}}}}}}};
    engine::Entity* e = FromJson(mover);
    // A box 1 high centred at 0.5 stands with its feet at y = 0, on the slab. Being kinematic and
    // without gravity, it is not pushed or dragged by contacts, so a change of its x comes from
    // the platform.
    auto character = [&](const char* layer, float x) {
        return FromJson({{"name", "Character"}, {"layer", layer}, {"transform", {{"position", {x, 0.5, 0}}}},
                         {"components", {{{"type", "BoxCollider"}, {"size", {0.4, 1, 0.4}}},
                                         {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}}}}})
            ->GetComponent<engine::Rigidbody>();
    };
    engine::Rigidbody* rider = character("Player", -1.2f);
    engine::Rigidbody* bystander = character("Default", -0.6f);  // on it, but not of the carried layers
    engine::Rigidbody* slab = e->GetTransform().Find("Slab")->GetEntity().GetComponent<engine::Rigidbody>();
    auto* platform = e->GetComponentInChildren<game::Platform>();
    w.Frames(3);
    // She has to be picked up before the mover starts, otherwise the distances compared below
    // would not begin together.
    ASSERT_EQ(platform->Carried(), rider);
    e->GetComponent<game::GameCommandReceiver>()->Receive(GameCommandType::Start);
    const float slabFrom = slab->Position().x, riderFrom = rider->Position().x;
    // 0.8 s is 0.4 of the run, well before the turn at 2 s, so the slab has gone one way only and
    // its travel is not cancelled out.
    w.Seconds(0.8f);
    const float travelled = slab->Position().x - slabFrom;
    EXPECT_GT(travelled, 0.5f);
    EXPECT_NEAR(rider->Position().x - riderFrom, travelled, 0.03f);
    EXPECT_NEAR(bystander->Position().x, -0.6f, 1e-5f);
}

TEST(Movers, ActivationPlaysAndSwitchesOnAndAnimationStrafesToAlternateSides) {
    test::TestWorld w;
    Json dancer = {{"type", "Animator"}, {"controller", {{"asset", "anim/dancer.json"}}}};
    // One receiver serves both components: Start goes to the activation, Stop to the animation,
    // and both drive the same animator. The null in the activation list stands for an empty slot,
    // which must not keep Confetti from being switched on.
    engine::Entity* e = FromJson(
        {{"name", "Show"},
         {"components",
          {{{"type", "GameCommandReceiver"}},
           {{"type", "SimpleActivation"}, {"interactionType", "Start"}, {"_animator", {{"ref", "Dancer#Animator"}}},
            {"_goActivation", {{{"ref", "Confetti"}}, nullptr}}},
           {{"type", "SimpleAnimation"}, {"interactionType", "Stop"}, {"_animatorGirl", {{"ref", "Dancer#Animator"}}}}}},
         {"children",
          {{{"name", "Dancer"}, {"components", {dancer}}}, {{"name", "Confetti"}, {"active", false}}}}});
    auto* receiver = e->GetComponent<game::GameCommandReceiver>();
    auto* animator = e->GetTransform().Find("Dancer")->GetEntity().GetComponent<engine::Animator>();
    engine::Entity& confetti = e->GetTransform().Find("Confetti")->GetEntity();
    w.Frames(2);
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    receiver->Receive(GameCommandType::Start);
    w.Seconds(0.4f);  // past the cross-fade
    EXPECT_EQ(animator->CurrentStateName(), "Play");
    EXPECT_TRUE(confetti.ActiveSelf());

    std::vector<std::string> sides;
    // Three rounds, because two would not show that the sides come round to the left again.
    for (int i = 0; i < 3; ++i) {
        receiver->Receive(GameCommandType::Stop);
        w.Seconds(0.3f);
        sides.push_back(animator->CurrentStateName());
        w.Seconds(1);  // back to idle
    }
    EXPECT_EQ(sides, (std::vector<std::string>{"StrafeLeft", "StrafeRight", "StrafeLeft"}));
}

TEST(Movers, RotateObjectsStartsTheDecorationsBelowItWithTheLevel) {
    test::TestWorld w;
    w.Frames(3);  // the level may start right away: the first send is not held back
    // The wheel's sender targets the receiver on the wheel itself, so the spinner runs only once
    // something makes that sender send.
    Json wheel = {{"name", "Wheel"},
                  {"components",
                   {{{"type", "GameCommandReceiver"}},
                    {{"type", "SimpleRotator"}, {"interactionType", "Start"}, {"loopType", "Repeat"}, {"end", 360}},
                    {{"type", "SendGameCommand"}, {"interactionType", "Start"},
                     {"interactiveObject", {{"ref", "Wheel#GameCommandReceiver"}}}}}}};
    // The windmill has neither receiver nor sender of its own; RotateObjects has to find the
    // sender in the child.
    engine::Entity* e = FromJson({{"name", "Windmill"}, {"components", {{{"type", "RotateObjects"}}}}, {"children", {wheel}}});
    w.Frames(1);
    auto* rotate = e->GetComponent<game::RotateObjects>();
    EXPECT_EQ(rotate->_sendGameCommands.size(), 1u);
    auto* spinner = e->GetComponentInChildren<game::SimpleRotator>();
    EXPECT_TRUE(spinner->activate);
    w.Seconds(0.5f);
    // The wheel sets no duration, so this rests on the rotator's default: passing 0.4 within half
    // a second needs a run shorter than about 1.25 s.
    EXPECT_GT(spinner->position, 0.4f);
}

}  // namespace
