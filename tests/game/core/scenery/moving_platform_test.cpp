// The moving-platform segment played by the real heroine: its trigger starts the movers as she
// enters, the platform carries her sideways while she is on it, and the show beside it starts.
#include <gtest/gtest.h>

#include <cmath>

#include "../../player/heroine_test_scene.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/content/state_dump.h"
#include "game/core/scenery/game_command_receiver.h"
#include "game/core/scenery/simple_activation.h"
#include "game/core/scenery/simple_transformer.h"
#include "game/level/platform.h"

namespace {

constexpr float kFloor = 7.940776f;  // one floor step of the track builder

struct PlatformRun {
    test::HeroineScene scene;
    engine::Entity* segment = nullptr;

    PlatformRun() {
        // Only the segments' own roads: the platform must be what she stands on over the gap.
        scene.world->Destroy(scene.world->Find("Road"));
        scene.world.Frames(1);
        Lay("segments/eats_a.json", 1);
        segment = Lay("segments/moving_platform.json", 2);
        Lay("segments/eats_long.json", 5);
        Lay("segments/eats_long.json", 7);
        game::GameCommandReceiver::ClearLog();
    }
    // Placed as the builder places the n-th floor step.
    engine::Entity* Lay(const char* path, int step) {
        auto tpl = engine::Assets::LoadTemplate(path);
        EXPECT_TRUE(tpl) << path;
        return tpl ? engine::Instantiate(*tpl, {0, 0, kFloor * float(step)}, engine::Quat{1, 0, 0, 0}) : nullptr;
    }
    engine::Transform& Part(const char* path) { return *segment->GetTransform().Find(path); }
    template <class T>
    T* In(const char* path) { return Part(path).GetEntity().GetComponent<T>(); }
    bool RunUntilZ(float z) {
        return scene.world->StepUntil([&] { return scene.Position().z >= z; }, 1200);
    }
};

TEST(MovingPlatformSegment, HerArrivalStartsTheMoversAndThePlatformCarriesHer) {
    PlatformRun run;
    run.scene.Spawn({0.6f, 0, 2});
    run.scene.StartRunning();
    auto* mover = run.In<game::SimpleTranslator>("PlatformMover");
    auto* platform = run.In<game::Platform>("PlatformMover/Slab/Rider");
    auto* slab = run.In<engine::Rigidbody>("PlatformMover/Slab");
    ASSERT_TRUE(mover && platform && slab);
    run.scene.world.Seconds(0.5f);
    EXPECT_FALSE(mover->activate);  // idle until she gets there

    const float segmentStart = kFloor * 2 - kFloor;
    ASSERT_TRUE(run.RunUntilZ(segmentStart + 2.6f));  // past the start trigger
    EXPECT_TRUE(mover->activate);
    EXPECT_TRUE(run.In<engine::AudioSource>("StartTrigger")->IsPlaying());  // the trigger's whoosh
    EXPECT_TRUE(run.In<engine::AudioSource>("Cues/Show")->IsPlaying());     // the banner's pop
    // The snapshot's commands of this segment (the filler before it has a pinwheel of its own):
    // the pinwheels' own start with the level, then her trigger's.
    const engine::Json snapshot = engine::StateDump::Build();
    engine::Json commands = engine::Json::array();
    for (const auto& c : snapshot["commands"])
        if (c["receiver"].get<std::string>().starts_with("MovingPlatform/")) commands.push_back(c);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0]["receiver"], "MovingPlatform/Arch/PinwheelLeft/Wheel");
    EXPECT_EQ(commands[2]["command"], "Start");
    EXPECT_EQ(commands[2]["receiver"], "MovingPlatform/PlatformMover");
    EXPECT_EQ(commands[2]["sender"], "MovingPlatform/StartTrigger");
    EXPECT_EQ(commands[2]["handlers"], 1);
    EXPECT_EQ(commands[3]["receiver"], "MovingPlatform/Cues/Show");  // the mover starts the show
    EXPECT_EQ(commands[3]["handlers"], 3);

    // On the platform: she is not steering, yet her x follows the platform's.
    float carriedX = 0, platformX = 0;
    int carriedFrames = 0;
    engine::Vec3 previousHer = run.scene.Position(), previousSlab = slab->Position();
    while (run.scene.Position().z < segmentStart + kFloor + 9.5f + 0.5f && carriedFrames < 1000) {
        run.scene.world.Frames(1);
        if (platform->Carried() == run.scene.player->GetRigitbody()) {
            carriedX += run.scene.Position().x - previousHer.x;
            platformX += slab->Position().x - previousSlab.x;
            ++carriedFrames;
        }
        previousHer = run.scene.Position();
        previousSlab = slab->Position();
    }
    EXPECT_GT(carriedFrames, 60);  // a second and more on it
    EXPECT_GT(std::abs(platformX), 0.5f);
    EXPECT_NEAR(carriedX, platformX, 0.05f);
    EXPECT_EQ(platform->Carried(), nullptr);  // off it again

    const float leftAt = run.scene.Position().x;
    ASSERT_TRUE(run.RunUntilZ(segmentStart + 3 * kFloor + 2));
    EXPECT_NEAR(run.scene.Position().x, leftAt, 1e-3f);  // the road does not carry her
    EXPECT_GT(run.scene.Position().y, -0.1f);
    EXPECT_EQ(run.scene.State(), "PhysicsMovement");

    // The show beside it: both dancers dance under their confetti, the banner is unrolled, the girl
    // beside the gap has stepped aside at the platform's turns, the pinwheels spin.
    for (const char* dancer : {"DancerLeft", "DancerRight"}) {
        EXPECT_EQ(run.In<engine::Animator>(dancer)->CurrentStateName(), "Play") << dancer;
        EXPECT_TRUE(run.Part(dancer).Find("Confetti")->GetEntity().ActiveSelf()) << dancer;
    }
    EXPECT_NEAR(run.Part("Arch/Banner").LocalScale().x, 1, 1e-4f);
    int strafes = 0;
    for (const auto& c : game::GameCommandReceiver::Log())
        if (c.receiver == "MovingPlatform/Cues/StrafeShow") ++strafes;
    EXPECT_GE(strafes, 2);
    EXPECT_TRUE(run.In<game::SimpleRotator>("Arch/PinwheelLeft/Wheel")->activate);
}

}  // namespace
