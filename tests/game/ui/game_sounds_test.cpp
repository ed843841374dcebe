// The game's sound effects: each moment of a run is heard once, as its own sound, through the one
// component that listens for them; the sound switch silences everything at once.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/player/heroine_test_scene.h"
#include "game/states/fall_states.h"
#include "game/states/idle_state.h"
#include "game/states/physics_movement.h"
#include "game/ui/game_sounds.h"

namespace game {
namespace {

// Sounds started by `act`, by name.
std::map<std::string, int> Heard(const std::function<void()>& act) {
    // A copy, because the totals go on counting during the act. With coin at 3 before and 4 after,
    // the result is coin 1. A name first heard during the act counts from 0, and names that did
    // not change are left out, so silence is an empty map.
    std::map<std::string, int> before = engine::Audio::Started(), heard;
    act();
    for (auto& [name, n] : engine::Audio::Started())
        if (int more = n - (before.count(name) ? before.at(name) : 0)) heard[name] = more;
    return heard;
}

class GameSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        player = scene.Spawn();
        sounds = scene.world->CreateEntity("GameSounds")->AddComponent<GameSounds>();
        // The heroine must exist before this call, since her own events are heard only once she is
        // followed; events from GameEvents and the saves do not come through her.
        sounds->Follow(player);
        scene.world.Frames(1);
    }
    test::HeroineScene scene;
    PlayerHandler* player = nullptr;
    GameSounds* sounds = nullptr;
};

TEST_F(GameSoundsTest, EachMomentIsHeardOnceAsItsOwnSound) {
    // Besides being pressed, it serves as the component that the glass and wall events are raised
    // with.
    auto* button = scene.world->CreateEntity("Button")->AddComponent<engine::Button>();
    struct Case {
        const char* moment;
        std::function<void()> act;
        std::map<std::string, int> heard;
    };
    // The rows run in order on one heroine and one set of saves, so their effects add up: the coin
    // rows leave the balance 1 + 50 - 20 = 31 higher. A single gain of 50 is one coin sound, not
    // fifty, and an empty map means the moment must be silent.
    const Case cases[] = {
        {"food that grows her", [&] { player->HealthUpate(3); }, {{"eat", 1}}},
        {"food that shrinks her", [&] { player->HealthUpate(-2); }, {{"eat_bad", 1}}},
        {"a pickup worth no size", [&] { player->HealthUpate(0); }, {}},
        {"a coin", [] { Saves::SoftCurrency().Add(1); }, {{"coin", 1}}},
        {"a win's coins at once", [] { Saves::SoftCurrency().Add(50); }, {{"coin", 1}}},
        {"coins spent", [] { Saves::SoftCurrency().Add(-20); }, {}},
        {"knocked down", [&] { player->PunchPlayer({0, 0, -1}); }, {{"hit", 1}}},
        {"a punch into a brick wall (its bricks are heard breaking)", [&] { player->OnPunchWall.Raise({{0, 0, 5}, true}); }, {}},
        {"a pane or floor of glass shatters", [&] { GameEvents::OnGlassBreak.Raise(*button); }, {{"glass_break", 1}}},
        {"a wall breaks apart", [&] { GameEvents::OnWallBreak.Raise(*button); }, {{"wall_break", 1}}},
        {"thrown by a jump pad", [&] { player->JumpAcrossObstacle(nullptr, nullptr, 5, JumpView::Jump); }, {{"jump", 1}}},
        {"a button", [&] { button->Press(); }, {{"button", 1}}},
        {"the run starts", [] { GameEvents::OnGameStart.Raise(); }, {{"whoosh", 1}}},
        {"a pump at the finish", [] { GameEvents::OnFinishBonusAssTap.Raise(2, 0); }, {{"pop", 1}}},
        {"a win", [] { GameEvents::OnGameWin.Raise(40); }, {{"win", 1}}},
        {"a won fight", [] { GameEvents::OnGameGateWin.Raise(120); }, {{"win", 1}}},
        {"a loss", [] { GameEvents::OnGameLose.Raise(); }, {{"lose", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        // Compares the whole map, so an extra sound or a doubled one fails just as a missing one
        // does.
        EXPECT_EQ(Heard(c.act), c.heard);
    }
}

// A landing is heard where she comes down from the air onto her feet, from whichever state.
TEST_F(GameSoundsTest, ALandingIsHeardWhenSheComesDownOnHerFeet) {
    // Each act passes through a pair of states, because a landing depends on the state she leaves
    // as well as on the one she enters.
    struct Case {
        const char* moment;
        std::function<void()> act;
        std::map<std::string, int> heard;
    };
    const Case cases[] = {
        {"down from a fall, running on", [&] {
             scene.system->SwitchState<FallMovementState>();
             scene.system->SwitchState<PhysicsMovement>();
         }, {{"land", 1}}},
        {"down from a fall, standing", [&] {
             scene.system->SwitchState<FallMovementState>();
             scene.system->SwitchState<IdleState>();
         }, {{"land", 1}}},
        {"a fall that ends the run", [&] {
             // She leaves the air here too, but not onto her feet, so no landing is heard.
             scene.system->SwitchState<FallMovementState>();
             scene.system->SwitchState<DeadState>();
         }, {}},
        {"starting and stopping on the road", [&] {
             // Both states are on the ground, so entering them is not enough to make a sound.
             scene.system->SwitchState<PhysicsMovement>();
             scene.system->SwitchState<IdleState>();
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        EXPECT_EQ(Heard(c.act), c.heard);
        // Done outside Heard, so whatever this switch starts is not counted, and the next row
        // begins from idle again.
        scene.system->SwitchState<IdleState>();
    }
    // The table above falls only through FallMovementState; the two jump states are checked here
    // by the rule itself.
    for (PlayerStates state : {PlayerStates::FallMovementState, PlayerStates::JumpState, PlayerStates::PhysicsJumpCurve})
        EXPECT_TRUE(GameSounds::IsAirborne(state)) << engine::EnumName(state);
    // Beam and slide count as ground, so going from one of them to running is no landing.
    for (PlayerStates state : {PlayerStates::PhysicsMovement, PlayerStates::BeamMovement, PlayerStates::SlideMovement})
        EXPECT_FALSE(GameSounds::IsAirborne(state)) << engine::EnumName(state);
}

TEST_F(GameSoundsTest, ALaterHeroineIsHeardInsteadOfTheFirst) {
    PlayerHandler* first = player;
    PlayerHandler* second = scene.Spawn({2, 0, 0});
    ASSERT_NE(first, second);
    // Following replaces the earlier heroine instead of adding a second one. The first still
    // exists and still grows, but is no longer heard.
    sounds->Follow(second);
    EXPECT_TRUE(Heard([&] { first->HealthUpate(3); }).empty());
    EXPECT_EQ(Heard([&] { second->HealthUpate(3); }), (std::map<std::string, int>{{"eat", 1}}));
    // Null is allowed and means that no heroine is followed.
    sounds->Follow(nullptr);
    EXPECT_TRUE(Heard([&] { second->HealthUpate(3); }).empty());
}

TEST_F(GameSoundsTest, TheSoundSwitchSilencesEverySoundAtOnce) {
    EXPECT_EQ(engine::Audio::MasterVolume(), 1);
    Saves::SoundSetting().SetValue(0);
    // No frame is stepped in between, so the volume has to change within SetValue itself.
    EXPECT_EQ(engine::Audio::MasterVolume(), 0);
    Saves::SoundSetting().SetValue(1);
    EXPECT_EQ(engine::Audio::MasterVolume(), 1);
    // A game that starts with the sound switched off starts silent.
    Saves::SoundSetting().SetValue(0);
    // Forces the volume up while the saved setting is still off, so the 0 expected below can only
    // come from the new component reading the setting as it is added.
    engine::Audio::SetMasterVolume(1);
    scene.world->CreateEntity("MoreSounds")->AddComponent<GameSounds>();
    EXPECT_EQ(engine::Audio::MasterVolume(), 0);
    // Master volume is static and outlives this scene, so the sound is switched on again for
    // whatever runs next.
    Saves::SoundSetting().SetValue(1);
}

}  // namespace
}  // namespace game
