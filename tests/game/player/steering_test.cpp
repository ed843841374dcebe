/*
 * Checks the path from a finger on the screen to a steering direction. Pointer events are queued
 * and one frame is stepped at a time, after which the touch component is asked for its offset,
 * direction and swipes. Interface elements laid over the screen show when touches are ignored and
 * how steering resumes afterwards. Two further tests cover the steering factor near the starting
 * point and the projection of a direction onto the ground.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/player/surface_slider.h"
#include "game/player/touch_input.h"
#include "game/states/movement.h"
#include "support/game_test_world.h"

namespace {

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The input state is static, so it is reset before and after a test; otherwise a finger
        // left down would carry over into the next one.
        engine::Input::Reset();
        touch = world->CreateEntity("Touch")->AddComponent<game::TouchInput>();
        touch->SwipeEnd.Subscribe([this](float side) { swipes.push_back(side); });
    }
    void TearDown() override { engine::Input::Reset(); }
    void Pointer(engine::PointerEventType type, float x) {
        // One event and one frame per call, so the difference between two successive x values is
        // the movement of a single frame.
        engine::Input::QueuePointer({0, type, {x, 480}});
        world.Frames(1);
    }
    test::GameTestWorld world;
    game::TouchInput* touch = nullptr;
    std::vector<float> swipes;
};

TEST_F(TouchTest, OffsetIsTheClampedMovementOfOneFrame) {
    Pointer(engine::PointerEventType::Down, 100);
    Pointer(engine::PointerEventType::Move, 500);
    EXPECT_FLOAT_EQ(touch->GetDelta().x, 270);  // 400 pixels, MaxSpeedSide 270
    // The distance from the press is not clamped: 500 - 100 = 400, although the frame's offset
    // stops at 270.
    EXPECT_FLOAT_EQ(touch->GetStartMouseDelta().x, 400);
    world.Frames(1);  // the finger rests
    EXPECT_FLOAT_EQ(touch->GetDelta().x, 0);
    EXPECT_EQ(touch->GetDirection(), (engine::Vec3{0, 0, 1}));
    Pointer(engine::PointerEventType::Up, 500);
    EXPECT_FALSE(touch->GetTouch());
    EXPECT_EQ(touch->GetDirection(), (engine::Vec3{0, 0, 1}));  // hold-down off: always straight on
}

TEST_F(TouchTest, HoldDownLeansTheDirectionAndZeroesItWhenLifted) {
    auto settings = std::make_shared<game::TouchSettings>();
    settings->SetIsHoldDown(true);
    touch->SetTouchSettings(settings);
    Pointer(engine::PointerEventType::Down, 100);
    world.Frames(1);
    EXPECT_EQ(touch->GetDirection(), (engine::Vec3{0, 0, 1}));  // resting finger
    // 40 pixels to the left give a full -1: the lean carries the side, not the distance.
    Pointer(engine::PointerEventType::Move, 60);
    EXPECT_EQ(touch->GetDirection(), (engine::Vec3{-1, 0, 1}));
    Pointer(engine::PointerEventType::Up, 60);
    EXPECT_EQ(touch->GetDirection(), (engine::Vec3{0, 0, 0}));
}

TEST_F(TouchTest, AtMostOneSwipePerFifthOfASecond) {
    Pointer(engine::PointerEventType::Down, 100);
    Pointer(engine::PointerEventType::Move, 170);  // 70 > DeadZoneSwipe 50
    Pointer(engine::PointerEventType::Move, 240);  // too soon
    EXPECT_EQ(swipes, (std::vector<float>{1}));
    // Lets the fifth of a second run out, so the dead zone alone decides about the next moves.
    world.Frames(15);
    Pointer(engine::PointerEventType::Move, 200);  // 40: inside the dead zone
    // 130 - 200 = -70 passes the dead zone to the left. It is measured from the previous frame;
    // from the press at 100 it would be only 30 to the right.
    Pointer(engine::PointerEventType::Move, 130);
    EXPECT_EQ(swipes, (std::vector<float>{1, -1}));
}

TEST_F(TouchTest, TouchingOverAnInterfaceElementChangesNothing) {
    world->CreateEntity("EventSystem")->AddComponent<engine::EventSystem>();
    auto* canvas = world->CreateEntity("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* rightHalf = world->CreateEntity("RightHalf", canvas)->AddComponent<engine::RectTransform>();
    // The anchors stretch the image over the right half of the screen, so x = 420 lies on it while
    // 100, 160 and 200 do not.
    rightHalf->SetAnchorMin({0.5f, 0});
    rightHalf->SetAnchorMax({1, 1});
    rightHalf->SetSizeDelta({0, 0});
    rightHalf->GetEntity().AddComponent<engine::Image>();
    Pointer(engine::PointerEventType::Down, 100);
    Pointer(engine::PointerEventType::Move, 160);
    EXPECT_FLOAT_EQ(touch->GetDelta().x, 60);
    Pointer(engine::PointerEventType::Move, 420);  // over the element: the previous values stay
    EXPECT_FLOAT_EQ(touch->GetDelta().x, 60);
    EXPECT_FLOAT_EQ(touch->GetStartMouseDelta().x, 60);
    Pointer(engine::PointerEventType::Move, 200);  // back over the game
    // Measured from 160, the last position over the game: 200 - 160 = 40. Had the frame at 420
    // been taken in, this would be -220.
    EXPECT_FLOAT_EQ(touch->GetDelta().x, 40);
}

// The press on the start panel starts the run and closes the panel: the finger, already down when
// steering first sees it, steers from where it is, not from wherever a touch last ended.
TEST_F(TouchTest, AFingerPressedOnTheInterfaceSteersFromWhereItIsOnceThatCloses) {
    world->CreateEntity("EventSystem")->AddComponent<engine::EventSystem>();
    auto* canvas = world->CreateEntity("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* panel = world->CreateEntity("StartPanel", canvas)->AddComponent<engine::RectTransform>();
    panel->SetAnchorMin({0, 0});
    panel->SetAnchorMax({1, 1});
    panel->SetSizeDelta({0, 0});
    panel->GetEntity().AddComponent<engine::Image>();
    Pointer(engine::PointerEventType::Down, 300);
    // The panel goes while the finger is still down and no new event follows, so steering must
    // pick up the touch from its held state. The first frame gives 0, and only the move from 300
    // to 320 counts.
    panel->GetEntity().SetActive(false);
    world.Frames(1);
    EXPECT_TRUE(touch->GetTouch());
    EXPECT_FLOAT_EQ(touch->GetDelta().x, 0);
    EXPECT_FLOAT_EQ(touch->GetStartMouseDelta().x, 0);
    Pointer(engine::PointerEventType::Move, 320);
    EXPECT_FLOAT_EQ(touch->GetDelta().x, 20);
    EXPECT_FLOAT_EQ(touch->GetStartMouseDelta().x, 20);
}

TEST(SteeringTest, FactorRisesFromHalfToFullAcrossTheBand) {
    // ScreenWidth 0.01 of a 540 pixel screen: the band is 5.4 pixels to either side.
    struct Case {
        float startDeltaX, factor;
    };
    // The factor grows with the distance in either direction and stops at 1: 2.7 is half of the
    // 5.4 pixel band, so 0.5 + 0.5 * 0.5 = 0.75.
    for (Case c : {Case{0, 0.5f}, Case{2.7f, 0.75f}, Case{-2.7f, 0.75f}, Case{5.4f, 1}, Case{-40, 1}, Case{400, 1}})
        EXPECT_NEAR(game::SteeringFactor(c.startDeltaX, 0.01f, 540), c.factor, 1e-5f) << c.startDeltaX;
}

TEST(SurfaceSliderTest, ProjectsOntoTheSurfacePlane) {
    test::GameTestWorld world;
    auto* slider = world->CreateEntity("Heroine")->AddComponent<game::SurfaceSlider>();
    EXPECT_EQ(slider->Project({0.3f, 0.5f, 1}), (engine::Vec3{0.3f, 0.5f, 1}));  // before any ground contact
    slider->SetNormal({0, 1, 0});
    // The part along the normal is removed and the length is not restored: the 0.5 upwards goes,
    // the rest stays.
    EXPECT_EQ(slider->Project({0.3f, 0.5f, 1}), (engine::Vec3{0.3f, 0, 1}));
    // The normal leans back against the forward direction, so the surface climbs ahead of her.
    // Forward (0, 0, 1) becomes about (0, 0.4, 0.8): at right angles to the normal and pointing
    // up.
    const engine::Vec3 ramp = glm::normalize(engine::Vec3{0, 1, -0.5f});
    slider->SetNormal(ramp);
    const engine::Vec3 p = slider->Project({0, 0, 1});
    EXPECT_NEAR(glm::dot(p, ramp), 0, 1e-6f);
    EXPECT_GT(p.y, 0);  // uphill
}

}  // namespace
