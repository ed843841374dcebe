// The on-screen joystick: it appears where the finger goes down and reads the finger's offset.
#include "engine/ui/joystick.h"

#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::PointerEventType;
using engine::Vec2;

class JoystickTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        world->CreateEntity("EventSystem")->AddComponent<engine::EventSystem>();
        area = Element("Area", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        // Alpha 0 makes the area invisible, yet its image still catches presses across the whole
        // screen.
        With<engine::Image>(area)->color = {0, 0, 0, 0};
        ring = Element("Ring", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {200, 200}}, &area->GetEntity());
        knob = Element("Knob", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}}, &ring->GetEntity());
        stick = area->GetEntity().AddComponent<engine::Joystick>();
        stick->background = ring;
        stick->handle = knob;
        stick->deadZone = 0.1f;
        // Hidden before the first frame, so a ring seen later is the joystick's doing.
        ring->GetEntity().SetActive(false);
        world.Frames(1);
    }
    // Half the ring's 200 units times the scale: 100 * 0.435 = 43.5 pixels on a 540 wide screen.
    float Radius() const { return 100 * canvas->ScaleFactor(); }  // screen pixels

    engine::RectTransform *area = nullptr, *ring = nullptr, *knob = nullptr;
    engine::Joystick* stick = nullptr;
};

TEST_F(JoystickTest, AppearsWhereTheFingerGoesDownAndFollowsItWithinItsRing) {
    EXPECT_FALSE(ring->GetEntity().ActiveSelf());
    const Vec2 down{120, 300};
    Pointer(PointerEventType::Down, down);
    world.Frames(2);
    ASSERT_TRUE(stick->IsHeld());
    ASSERT_TRUE(ring->GetEntity().ActiveSelf());
    Vec2 centre = Centre(ring);
    EXPECT_NEAR(centre.x, down.x, 0.5f);
    EXPECT_NEAR(centre.y, down.y, 0.5f);
    // The press only sets the origin, so the stick reads zero until the finger moves.
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));

    struct Case {
        Vec2 offset;  // in ring radii
        Vec2 expected;
    };
    // Offsets count from the press, not from the previous case. {3, 4} is 5 radii long and is cut
    // to length 1, which gives {0.6, 0.8}. 0.05 lies under the dead zone of 0.1 and reads 0, while
    // 0.5 passes unscaled.
    for (Case c : {Case{{0.5f, 0}, {0.5f, 0}}, Case{{0, -0.8f}, {0, -0.8f}}, Case{{3, 4}, {0.6f, 0.8f}}, Case{{0.05f, 0}, {0, 0}}}) {
        Pointer(PointerEventType::Move, down + c.offset * Radius());
        world.Frames(2);
        EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-3f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-3f);
    }
    // The knob sits under the finger, or on the ring's edge when the finger is beyond it.
    Pointer(PointerEventType::Move, down + Vec2{3, 4} * Radius());
    world.Frames(2);
    Vec2 knobAt = Centre(knob);
    // 0.6 * 43.5 = 26 pixels to the right and 0.8 * 43.5 = 35 up, still in the finger's direction.
    EXPECT_NEAR(knobAt.x, down.x + 0.6f * Radius(), 1.0f);
    EXPECT_NEAR(knobAt.y, down.y + 0.8f * Radius(), 1.0f);

    Pointer(PointerEventType::Up, down);
    world.Frames(2);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), Vec2(0, 0));
    EXPECT_FALSE(ring->GetEntity().ActiveSelf());

    // The next press brings it up at the new place.
    Pointer(PointerEventType::Down, {400, 700});
    world.Frames(2);
    EXPECT_NEAR(Centre(ring).x, 400, 0.5f);
    EXPECT_NEAR(Centre(ring).y, 700, 0.5f);
}

}  // namespace
