// The meta scene around the build flow: the entry button's lock, the walk tutorial, the exit door
// and the back button, and the new-building badge.
#include "tests/game/meta/meta_fixture.h"

#include "engine/input/input.h"
#include "engine/ui/joystick.h"
#include "engine/ui/text.h"
#include "game/meta/location_notification.h"
#include "game/meta/meta_exits.h"
#include "game/meta/open_location_button.h"

namespace game::meta_test {
namespace {

class MetaSceneTest : public MetaWorldTest {
protected:
    void SetUp() override {
        MetaWorldTest::SetUp();
        engine::Input::Reset();
    }
    void TearDown() override {
        engine::Input::Reset();
        MetaWorldTest::TearDown();
    }
    engine::Entity* EntryButton() {
        if (!entry) entry = world->Find("Entry/Button");
        return entry;
    }
    // Shows the entry button again, as the start screen does each time it opens.
    std::string EntryLabel() {
        EntryButton()->SetActive(false);
        EntryButton()->SetActive(true);
        world.Frames(1);
        return world->Find("Entry/Button/Label")->GetComponent<engine::Text>()->text;
    }
    // A finger on a joystick that the heroine walks by: held `up` pixels above where it went down.
    engine::Joystick* Stick() {
        if (!stick) {
            engine::Entity* e = world->CreateEntity("Stick");
            stick = e->AddComponent<engine::Joystick>();
            heroine->SetJoystick(stick);
        }
        return stick;
    }
    void Hold(float dx, float dy) {
        engine::PointerEventData down;
        down.position = {200, 200};
        engine::Input::QueuePointer({0, engine::PointerEventType::Down, {200, 200}});
        world.Frames(1);
        Stick()->OnPointerDown(down);
        engine::Input::QueuePointer({0, engine::PointerEventType::Move, {200 + dx, 200 + dy}});
        world.Frames(1);
    }
    void Release() {
        engine::PointerEventData up;
        Stick()->OnPointerUp(up);
        engine::Input::QueuePointer({0, engine::PointerEventType::Up, {200, 200}});
        world.Frames(1);
    }
    engine::Joystick* stick = nullptr;
    engine::Entity* entry = nullptr;
};

TEST_F(MetaSceneTest, TheEntryButtonIsLockedUntilItsLevelIsPassed) {
    Saves::LevelComplete().SetValue(3);
    Visit();
    EXPECT_EQ(EntryLabel(), "通过关卡 5");
    auto* button = EntryButton()->GetComponent<OpenLocationButton>();
    EXPECT_TRUE(button->IsLocked());
    button->OpenLocation();
    EXPECT_EQ(Saves::BuildTutorial().Value(), 0);  // a locked button does nothing
    Saves::LevelComplete().SetValue(4);
    EXPECT_EQ(EntryLabel(), "房间");
    EXPECT_FALSE(button->IsLocked());
}

TEST_F(MetaSceneTest, WalkingTeachesTheWalkAndStandingBringsTheHintBack) {
    Saves::BuildTutorial().SetValue(1);
    int shown = 0, hidden = 0;
    Visit();
    auto* meta = MetaGameController::Instance();
    auto a = meta->OnActiveMoveTutorial.Listen([&] { ++shown; });
    auto b = meta->OnDeactiveMoveTutorial.Listen([&] { ++hidden; });
    Hold(0, 100);
    world.Seconds(0.6f);
    EXPECT_EQ(Saves::BuildTutorial().Value(), 1);
    world.Seconds(0.4f);
    EXPECT_EQ(Saves::BuildTutorial().Value(), 2);
    EXPECT_GT(hidden, 0);
    const float z = heroine->GetTransform().Position().z;
    EXPECT_GT(z, -6 + 4);  // about 5 units a second northwards
    EXPECT_EQ(heroine->MetaState(), AnimationState::Run);
    Release();
    shown = 0;
    world.Seconds(2.8f);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(heroine->MetaState(), AnimationState::Idle);
    world.Seconds(0.4f);
    EXPECT_GT(shown, 0);
}

TEST_F(MetaSceneTest, TheDoorLeavesAfterStandingStillInItLongEnough) {
    struct Case {
        int tutorial;
        float stand;
        bool leaves;
    };
    for (Case c : {Case{3, 1.4f, false}, Case{3, 1.6f, true}, Case{2, 5.0f, false}}) {
        Saves::BuildTutorial().SetValue(c.tutorial);
        Visit();
        auto* door = location->GetEntity().GetComponentInChildren<ExitMetaGame>();
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->GetTransform().Find("Finger")->GetEntity().ActiveSelf(), c.tutorial == 3);
        MoveTo(-8, 0);
        EXPECT_EQ(door->IsPlayerInside(), c.tutorial > 2);
        world.Seconds(c.stand);
        EXPECT_EQ(door->IsExit(), c.leaves) << c.stand;
        EXPECT_EQ(Saves::BuildTutorial().Value(), c.leaves ? 4 : c.tutorial);
        if (c.leaves) continue;
        // Moving resets the wait.
        MoveTo(-8.3f, 0.2f);
        world.Seconds(1.0f);
        EXPECT_FALSE(door->IsExit());
        MoveTo(0, -6);
    }
}

TEST_F(MetaSceneTest, TheBadgeShowsABuildingThatCanBePaidForAndIsOpen) {
    // "Late" costs 10 and opens at level 7; everything cheaper than 50 is built.
    LocationSaveData record{"test", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, 0};
    ASSERT_TRUE(Serializer::Save("test", record));
    Saves::SoftCurrency().SetValue(50);
    Saves::LevelComplete().SetValue(5);
    Visit();
    auto* badge = EntryButton()->GetComponent<LocationNotification>();
    EntryLabel();
    EXPECT_FALSE(badge->ToChekedNewBuilding());
    EXPECT_FALSE(badge->IsShown());
    Saves::LevelComplete().SetValue(6);  // one more win: level 7 is next
    EntryLabel();
    EXPECT_TRUE(badge->IsShown());
    // A locked button shows no badge.
    badge->Init(true);
    EXPECT_FALSE(badge->IsShown());
    // Without a record nothing counts as built (the free first building qualifies).
    ASSERT_TRUE(Serializer::Delete("test"));
    Saves::SoftCurrency().SetValue(0);
    EXPECT_TRUE(badge->ToChekedNewBuilding());
}

}  // namespace
}  // namespace game::meta_test
