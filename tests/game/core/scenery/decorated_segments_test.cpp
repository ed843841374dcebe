// The segments that carry movers, played by the real heroine: each entry trigger sends its command
// as she runs in, and what it starts moves as authored (a barrier arm up before she reaches it,
// banners unrolled, fans rolling on their trolleys, the dancers at the finish connector dancing).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "../../player/heroine_test_scene.h"
#include "engine/anim/animator.h"
#include "game/core/scenery/game_command_receiver.h"
#include "game/core/scenery/simple_transformer.h"

namespace {

// The segment's root sits here: its entry trigger (at -7.6) is 6.4 ahead of her start.
constexpr float kSegmentZ = 14;

struct DecoratedSegmentRun {
    test::HeroineScene scene;
    engine::Entity* segment = nullptr;

    explicit DecoratedSegmentRun(const char* path) {
        auto tpl = engine::Assets::LoadTemplate(path);
        EXPECT_TRUE(tpl) << path;
        segment = tpl ? engine::Instantiate(*tpl, {0, 0, kSegmentZ}, engine::Quat{1, 0, 0, 0}) : nullptr;
        scene.Spawn({0, 0, 0});
        // Heavy enough for every obstacle here: the panes break, the rival girls are bumped past.
        scene.player->GetHealthSystem()->SeetMax(40);
        scene.player->GetHealthSystem()->Heal(30);
        game::GameCommandReceiver::ClearLog();
        scene.StartRunning();
    }
    engine::Transform& Part(const std::string& path) {
        engine::Transform* t = segment->GetTransform().Find(path);
        EXPECT_TRUE(t) << path;
        return *t;
    }
    float Z() const { return scene.Position().z; }
    // Steps frames until her z reaches `z`, calling `each` after every frame.
    bool RunTo(float z, const std::function<void()>& each = {}) {
        for (int i = 0; i < 1200; ++i) {
            if (Z() >= z) return true;
            scene.world.Frames(1);
            if (each) each();
        }
        return false;
    }
    // The commands received so far by `receiver` (a path under the segment) from the entry trigger.
    int EntryCommands(const std::string& receiver, const std::string& command) const {
        const std::string root = segment->Name() + "/";
        return static_cast<int>(std::count_if(
            game::GameCommandReceiver::Log().begin(), game::GameCommandReceiver::Log().end(), [&](const auto& r) {
                return r.receiver == root + receiver && r.command == command && r.sender == root + "EntryTrigger";
            }));
    }
};

TEST(DecoratedSegments, EachEntryTriggerStartsItsMoversOnlyWhenSheRunsIn) {
    struct Case {
        const char* segment;
        const char* receiver;  // what the entry trigger sends to
        const char* command;
        const char* mover;     // the mover that command starts (a SimpleTransformer), or ""
    };
    const Case cases[] = {
        {"segments/gate.json", "Barrier/Arm", "Open", "Barrier/Arm"},
        {"segments/glass_a.json", "SmashArch/Banner", "Start", "SmashArch/Banner"},
        {"segments/glass_b.json", "SmashArch/Banner", "Start", "SmashArch/Banner"},
        {"segments/girl_ass.json", "CheerCart", "Start", "CheerCart"},
        {"segments/girl_arms.json", "CheerCart", "Start", "CheerCart"},
        {"segments/finish_connect.json", "Show", "Start", "Banner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        DecoratedSegmentRun run(c.segment);
        auto* mover = run.Part(c.mover).GetEntity().GetComponent<game::SimpleTransformer>();
        ASSERT_TRUE(mover);
        const float trigger = kSegmentZ - 7.6f;
        ASSERT_TRUE(run.RunTo(trigger - 0.6f));
        EXPECT_EQ(run.EntryCommands(c.receiver, c.command), 0) << "nothing before she gets there";
        EXPECT_FALSE(mover->activate);
        ASSERT_TRUE(run.RunTo(trigger + 0.6f));
        EXPECT_EQ(run.EntryCommands(c.receiver, c.command), 1);
        EXPECT_TRUE(mover->activate || !mover->Enabled()) << "started (a finished Once mover switches off)";
        ASSERT_TRUE(run.RunTo(kSegmentZ + 1));
        EXPECT_EQ(run.EntryCommands(c.receiver, c.command), 1) << "one-shot: once per run";
        EXPECT_EQ(run.scene.State(), "PhysicsMovement") << "she ran on through the segment";
    }
}

// The arm swings up as she comes and is up before she reaches it: it never stands in her way.
TEST(DecoratedSegments, TheGatesBarrierArmIsUpBeforeSheReachesIt) {
    DecoratedSegmentRun run("segments/gate.json");
    engine::Transform& arm = run.Part("Barrier/Arm");
    EXPECT_NEAR(arm.LocalEulerAngles().z, 0, 1e-3f);
    const float armZ = arm.Position().z;
    ASSERT_TRUE(run.RunTo(armZ - 0.5f));
    EXPECT_GT(arm.LocalEulerAngles().z, 75) << "nearly up";
    ASSERT_TRUE(run.RunTo(armZ + 3));
    EXPECT_NEAR(arm.LocalEulerAngles().z, 80, 0.01f);
    // The arm's far end points up, not down into the road.
    EXPECT_GT(arm.Find("Stripe_4")->Position().y, 5);
}

// Banners are rolled up to a sliver until her arrival and unrolled in well under a second.
TEST(DecoratedSegments, BannersUnrollAsSheArrives) {
    for (const char* path : {"segments/glass_a.json", "segments/glass_b.json", "segments/finish_connect.json"}) {
        SCOPED_TRACE(path);
        DecoratedSegmentRun run(path);
        const std::string banner = std::string(path) == "segments/finish_connect.json" ? "Banner" : "SmashArch/Banner";
        engine::Transform& roll = run.Part(banner + "/Roll");
        ASSERT_TRUE(run.RunTo(kSegmentZ - 8.2f));
        EXPECT_FLOAT_EQ(roll.LocalScale().x, 0.02f);
        ASSERT_TRUE(run.RunTo(kSegmentZ - 7.6f));
        run.scene.world.Seconds(0.8f);
        EXPECT_FLOAT_EQ(roll.LocalScale().x, 1);
    }
}

// A fan's trolley rolls to and fro along its rail, beside the road and never onto it.
TEST(DecoratedSegments, TheFansTrolleyRollsToAndFroBesideTheRoad) {
    for (const char* path : {"segments/girl_ass.json", "segments/girl_arms.json"}) {
        SCOPED_TRACE(path);
        DecoratedSegmentRun run(path);
        engine::Transform& cart = run.Part("CheerCart/Cart");
        engine::Transform& rail = run.Part("CheerCart");
        ASSERT_TRUE(run.RunTo(kSegmentZ - 7.6f));
        float lo = 1e9f, hi = -1e9f, nearest = 1e9f;
        for (int i = 0; i < 300; ++i) {  // five seconds: more than two runs of the rail
            run.scene.world.Frames(1);
            const engine::Vec3 local = rail.InverseTransformPoint(cart.Position());
            lo = std::min(lo, local.z);
            hi = std::max(hi, local.z);
            nearest = std::min(nearest, std::abs(cart.Position().x));
        }
        EXPECT_NEAR(lo, -2.4f, 0.05f);
        EXPECT_NEAR(hi, 2.4f, 0.05f);
        EXPECT_GT(nearest - 0.6f, 3) << "the trolley's deck stays off the 6 m road";
    }
}

// The rival dancers beside the finish connector stand idle until she runs in, then dance.
TEST(DecoratedSegments, TheDancersAtTheFinishConnectorDanceFromHerArrival) {
    DecoratedSegmentRun run("segments/finish_connect.json");
    ASSERT_TRUE(run.RunTo(kSegmentZ - 8.2f));  // her front reaches the trigger a little before her centre
    for (const char* dancer : {"DancerLeft", "DancerRight"}) {
        EXPECT_EQ(run.Part(dancer).GetEntity().GetComponent<engine::Animator>()->CurrentStateName(), "Idle") << dancer;
        EXPECT_FALSE(run.Part(std::string(dancer) + "/Confetti").GetEntity().ActiveSelf()) << dancer;
    }
    ASSERT_TRUE(run.RunTo(kSegmentZ - 7.6f));
    run.scene.world.Seconds(1);
    for (const char* dancer : {"DancerLeft", "DancerRight"}) {
        EXPECT_EQ(run.Part(dancer).GetEntity().GetComponent<engine::Animator>()->CurrentStateName(), "Play") << dancer;
        EXPECT_TRUE(run.Part(std::string(dancer) + "/Confetti").GetEntity().ActiveSelf()) << dancer;
    }
}

}  // namespace
