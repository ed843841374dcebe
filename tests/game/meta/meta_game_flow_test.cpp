// The meta-game on the real content: from the start screen into the room, a build, out by the
// back button and by the door, and back in again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "game/core/flow/game_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/saves/serializer.h"
#include "game/meta/building_component.h"
#include "game/meta/building_state.h"
#include "game/meta/location_component.h"
#include "game/meta/location_controller.h"
#include "game/meta/player_meta.h"
#include "game/ui/ui.h"
#include "support/test_world.h"

namespace game {
namespace {

// Drives the game through its real start scene and panels. The room and heroine pointers are valid
// only between Enter() and the next exit, since leaving removes the room.
class MetaGameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Input::Reset();
        Saves::Reload();
        // These values are written before the scene loads, so that startup already finds them. The
        // 1000 coins are the base for the balance checked after the build.
        Saves::PrivacyPolicy().SetValue(1);
        Saves::RateUs().SetValue(1);
        Saves::LevelComplete().SetValue(3);
        Saves::SoftCurrency().SetValue(1000);
        token = engine::Log::AddListener([this](engine::LogLevel l, std::string_view t) {
            // Only errors are kept; the test requires at its end that there were none.
            if (l == engine::LogLevel::Error) errors.emplace_back(t);
        });
        ASSERT_TRUE(world->LoadScene(0));
        ASSERT_TRUE(world->StepUntil([] { return UI::Instance() && UI::Instance()->CurrentPanelId() == int(PanelId::StartPanel); }, 600));
        world.Frames(2);
    }
    void TearDown() override {
        engine::Log::RemoveListener(token);
        engine::Input::Reset();
    }
    // A finger on the centre of a shown button, through the real pointer path.
    void Click(const std::string& path) {
        // The path must lead to an entity that is shown. A failed assertion leaves only this
        // helper, so the test continues without the click.
        engine::Entity* e = world->Find(path);
        ASSERT_NE(e, nullptr) << path << " is not shown";
        engine::Vec3 c[4];
        e->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre: (100, 50) and
        // (300, 150) give (200, 100).
        const engine::Vec2 at{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, at});
        engine::Input::QueuePointer({0, engine::PointerEventType::Up, at});
        world.Frames(2);
    }
    void Enter() {
        Click("Canvas/StartPanel/RoomButton");
        // Waits for the location to be shown and for the single panels to close, as an open panel
        // could still take the next click.
        ASSERT_TRUE(world->StepUntil([] {
            auto* c = LocationController::Instance();
            return c && c->ShownLocation() && UI::Instance()->ShownSinglePanels().empty();
        }, 600));
        world.Frames(2);
        // Looked up again on each entry, because the second visit creates a new room.
        room = world->FindObjectOfType<LocationComponent>();
        heroine = world->FindObjectOfType<PlayerMetaController>();
        ASSERT_NE(room, nullptr);
        ASSERT_NE(heroine, nullptr);
    }
    void WalkTo(float x, float z) {
        // The coordinates are relative to the room, wherever it is placed in the world.
        heroine->GetComponent<engine::Rigidbody>()->SetPosition(room->GetTransform().Position() + engine::Vec3{x, 0, z});
        world.Frames(3);
    }
    // True only when the light, the camera and the event system are all on, so a false result
    // means that at least one is off.
    bool LevelSceneLive() {
        GameManager* gm = GameManager::Instance();
        return gm->DirectionLight()->ActiveSelf() && gm->FollowCamera()->ActiveSelf() && gm->EventSystem()->Enabled();
    }
    // Both conditions are needed: the location scene has to be unloaded and the start panel has to
    // be the current one.
    bool BackAtStart() {
        return world->StepUntil([this] {
            return !world->GetSceneByBuildIndex(int(SceneName::Location)) && UI::Instance()->CurrentPanelId() == int(PanelId::StartPanel);
        }, 600);
    }
    BuildingState Sofa() { return room->FindBuilding("Sofa")->GetBuilnding()->GetState(); }

    test::TestWorld world;
    LocationComponent* room = nullptr;
    PlayerMetaController* heroine = nullptr;
    std::vector<std::string> errors;
    int token = 0;
};

// The tutorial value links the steps: entering makes it 1, the test sets 2 in place of walking,
// the build makes it 3 and the door makes it 4.
TEST_F(MetaGameFlowTest, BuildLeaveAndComeBack) {
    Enter();
    EXPECT_EQ(Saves::BuildTutorial().Value(), 1);
    EXPECT_FALSE(LevelSceneLive());
    EXPECT_EQ(room->GetLocation()->Id(), "room");
    EXPECT_TRUE(Serializer::IsFileExist("room"));  // shown once: unlocked
    EXPECT_EQ(Sofa(), BuildingState::Active);

    Saves::BuildTutorial().SetValue(2);  // walked
    WalkTo(0, 3.6f);
    Click("World/RoomWorld/BuildCanvas/BuildButton/Button");
    // The build took 60 of the 1000 coins.
    EXPECT_EQ(Saves::SoftCurrency().Value(), 940);
    EXPECT_EQ(Sofa(), BuildingState::Open);
    EXPECT_EQ(Saves::BuildTutorial().Value(), 3);
    auto record = Serializer::Load<LocationSaveData>("room");
    ASSERT_TRUE(record);
    // The record holds one earlier entry, and the new build is appended after it.
    ASSERT_EQ(record->Data.size(), 2u);
    EXPECT_EQ(record->Data[1].EntityId, 1);

    // The back button leaves the tutorial where it is.
    Click("Canvas/Location/BackButton");
    ASSERT_TRUE(BackAtStart());
    EXPECT_TRUE(LevelSceneLive());
    EXPECT_EQ(Saves::BuildTutorial().Value(), 3);
    EXPECT_EQ(world->FindObjectOfType<LocationComponent>(), nullptr);

    // In again: built things stay built; out through the door this time.
    Enter();
    // The state is Open straight after the build and Ready once the room is loaded again from the
    // record.
    EXPECT_EQ(Sofa(), BuildingState::Ready);
    WalkTo(4.4f, 6.1f);
    // The door needs her to stand still for a while: the scene tests find 1.4 seconds too short
    // and 1.6 enough.
    world.Seconds(1.7f);
    ASSERT_TRUE(BackAtStart());
    EXPECT_EQ(Saves::BuildTutorial().Value(), 4);
    EXPECT_TRUE(LevelSceneLive());
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace game
