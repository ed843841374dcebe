/*
 * Drives buttons, toggles and scroll views with simulated pointer input and checks which component
 * reacts. Pointer events are queued first and take effect when a frame runs, so each check of
 * their outcome follows at least one frame. Buttons made through the fixture append their names to
 * one shared list, which tells what fired and in which order. Each test runs a frame after
 * building its elements and before sending input. Pointer positions are screen pixels, while
 * placements are in canvas units.
 */
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Placement;

namespace {

class EventsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // Has to come first: the next line already uses the world.
        UiTest::SetUp();
        events = world->CreateEntity("EventSystem")->AddComponent<EventSystem>();
    }
    Button* MakeButton(const std::string& name, Placement p, Entity* parent = nullptr) {
        RectTransform* rt = Element(name, p, parent);
        // The image is what the pointer hits.
        With<Image>(rt);
        auto* b = With<Button>(rt);
        // name is captured by value because the parameter is gone by the time a click arrives.
        b->onClick.Subscribe([this, name] { clicks.push_back(name); });
        return b;
    }
    EventSystem* events = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(EventsTest, ClickAtTheCentreFiresOnceAndBesideItNot) {
    Button* b = MakeButton("play", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -300}, {400, 160}});
    world.Frames(1);
    auto* rt = b->GetComponent<RectTransform>();
    Vec2 centre = Centre(rt);
    auto [lo, hi] = Bounds(rt);
    Click(centre);
    EXPECT_EQ(clicks, std::vector<std::string>{"play"});
    // Three pixels past the right edge, then three below the bottom edge: the hit area ends with
    // the rectangle.
    Click({hi.x + 3, centre.y});
    Click({centre.x, lo.y - 3});
    EXPECT_EQ(clicks.size(), 1u);
    // Pressing on it and releasing elsewhere is no click either.
    Pointer(PointerEventType::Down, centre);
    world.Frames(1);
    Pointer(PointerEventType::Up, {centre.x, hi.y + 50});
    world.Frames(2);
    EXPECT_EQ(clicks.size(), 1u);
}

// A fast finger presses and releases within one frame, even twice: each tap is its own click, in
// order, with its own press and release position.
TEST_F(EventsTest, EveryTapOfAFastFingerClicksEvenWithinOneFrame) {
    // The centres are 300 apart and each button is 200 wide, which leaves a gap of 100, so no tap
    // can hit both.
    MakeButton("left", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, 0}, {200, 200}});
    MakeButton("right", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {150, 0}, {200, 200}});
    world.Frames(1);
    const Vec2 left = Centre(world->Find("Canvas/left")->GetComponent<RectTransform>());
    const Vec2 right = Centre(world->Find("Canvas/right")->GetComponent<RectTransform>());
    const Vec2 outside{5, 5};
    using T = PointerEventType;
    struct Tap {
        Vec2 press, release;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<Tap>> frames;  // the taps queued before each frame
        std::vector<std::string> clicks;
    };
    const std::vector<Tap> tapEveryFrame(1, Tap{left, left});
    // In the last case the first tap ends outside and gives no click. Its press must not leak into
    // the second tap, so only the right button fires.
    const Case cases[] = {
        {"one tap a frame for 30 frames", std::vector<std::vector<Tap>>(30, tapEveryFrame),
         std::vector<std::string>(30, "left")},
        {"two taps in one frame", {{{left, left}, {left, left}}}, {"left", "left"}},
        {"one button then the other in one frame", {{{left, left}, {right, right}}}, {"left", "right"}},
        {"a tap released outside, then a tap, in one frame", {{{left, outside}, {right, right}}}, {"right"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise still hold the clicks of the case
        // before.
        clicks.clear();
        for (const auto& frame : c.frames) {
            for (const Tap& tap : frame) {
                // Both events are queued before the frame runs. Input that kept just the latest
                // pointer state would see the finger up and miss the tap.
                Pointer(T::Down, tap.press);
                Pointer(T::Up, tap.release);
            }
            world.Frames(1);
        }
        EXPECT_EQ(clicks, c.clicks);
        world.Frames(2);
        EXPECT_EQ(clicks, c.clicks) << "nothing arrives late";
    }
}

TEST_F(EventsTest, TopmostElementTakesTheHitAndGroupsGate) {
    // Shared by button and overlay, so they cover each other exactly and only the drawing order
    // decides.
    Placement centre{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300}};
    Button* below = MakeButton("below", centre);
    RectTransform* overlay = Element("overlay", centre);
    auto* overlayImage = With<Image>(overlay);
    world.Frames(1);
    Vec2 at = Centre(below->GetComponent<RectTransform>());
    auto hits = Ui().RaycastAll(at);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].entity, &overlay->GetEntity());  // drawn last, hit first
    EXPECT_EQ(hits[1].entity, &below->GetEntity());
    Click(at);
    EXPECT_TRUE(clicks.empty()) << "the overlay blocks the button below it";

    // The overlay no longer catches the pointer, so the same click now reaches the button.
    overlayImage->raycastTarget = false;
    Click(at);
    EXPECT_EQ(clicks.size(), 1u);

    // Switched back on, so that the group alone accounts for the next result.
    overlayImage->raycastTarget = true;
    auto* group = With<CanvasGroup>(overlay);
    group->blocksRaycasts = false;
    Click(at);
    EXPECT_EQ(clicks.size(), 2u) << "a group that does not block lets the pointer through";

    // A non-interactable group above the button keeps it from firing (but it still catches the hit).
    auto* buttonGroup = With<CanvasGroup>(below->GetComponent<RectTransform>());
    buttonGroup->interactable = false;
    Click(at);
    EXPECT_EQ(clicks.size(), 2u);
    // The button still takes the hit although it does not fire, so nothing beneath it would get
    // the click instead.
    EXPECT_EQ(Ui().RaycastTop(at), &below->GetEntity());
    // Restored first, so that the button's own flag is what stops the last click.
    buttonGroup->interactable = true;
    below->interactable = false;
    Click(at);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(EventsTest, NestedGroupsAndSwitchedOffEventSystem) {
    // Has no image of its own; it matters only through its group, whose setting must reach the
    // button nested in it.
    RectTransform* outer = Element("outer", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto* outerGroup = With<CanvasGroup>(outer);
    Button* b = MakeButton("b", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}}, &outer->GetEntity());
    world.Frames(1);
    Vec2 at = Centre(b->GetComponent<RectTransform>());
    outerGroup->blocksRaycasts = false;  // blocks nothing below it either
    world.Frames(1);
    EXPECT_EQ(Ui().RaycastTop(at), nullptr);
    outerGroup->blocksRaycasts = true;

    Pointer(PointerEventType::Move, at);
    world.Frames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject());
    EXPECT_TRUE(Ui().IsPointerOverUI());
    events->SetEnabled(false);
    // A disabled event system is no longer the current one. The click made meanwhile must be
    // dropped and not saved up: after enabling, one more click gives a count of 1, not 2.
    EXPECT_EQ(EventSystem::current(), nullptr);
    Click(at);
    EXPECT_TRUE(clicks.empty());
    events->SetEnabled(true);
    Click(at);
    EXPECT_EQ(clicks.size(), 1u);
    // Near the bottom-left corner of the screen, far from the button in the middle.
    Pointer(PointerEventType::Move, {5, 5});
    world.Frames(1);
    EXPECT_FALSE(events->IsPointerOverGameObject());
}

TEST_F(EventsTest, PressedAndDisabledTint) {
    Button* b = MakeButton("b", {});
    auto* img = b->GetComponent<Image>();
    world.Frames(1);
    Pointer(PointerEventType::Down, Centre(b->GetComponent<RectTransform>()));
    world.Frames(1);
    // Equal after a single frame, so the colour has to switch at once and not fade.
    EXPECT_EQ(img->tint, b->pressedColor);
    Pointer(PointerEventType::Up, Centre(b->GetComponent<RectTransform>()));
    world.Frames(1);
    EXPECT_EQ(img->tint, b->normalColor);
    b->interactable = false;
    world.Frames(1);
    EXPECT_EQ(img->tint, b->disabledColor);
}

TEST_F(EventsTest, ToggleFlipsOnClickAndShowsItsCheck) {
    RectTransform* rt = Element("toggle", {});
    With<Image>(rt);
    auto* t = With<Toggle>(rt);
    auto* check = With<Image>(Element("check", {}, &rt->GetEntity()));
    t->graphic.Reset(check);
    std::vector<bool> seen;
    // Attached before the first frame, so a notification for the starting value would show up as
    // an extra entry in seen.
    t->onValueChanged.Subscribe([&](bool v) { seen.push_back(v); });
    world.Frames(1);
    // The toggle starts on, so this click turns it off. The check image lies over the toggle's own
    // image here, and the click must still reach the toggle on the parent. By the second click the
    // check is disabled and the toggle's image takes the hit.
    Click(Centre(rt));
    EXPECT_FALSE(t->IsOn());
    EXPECT_FALSE(check->Enabled());
    Click(Centre(rt));
    EXPECT_TRUE(t->IsOn());
    EXPECT_TRUE(check->Enabled());
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// Records the drag callbacks a page snapper would see.
struct DragProbe : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
    // Holds copies, because the event data comes by reference and may change after the callback.
    struct Call {
        std::string what;
        Vec2 position, delta, press;
    };
    std::vector<Call> calls;
    void OnBeginDrag(PointerEventData& e) override { calls.push_back({"begin", e.position, e.delta, e.pressPosition}); }
    void OnDrag(PointerEventData& e) override { calls.push_back({"drag", e.position, e.delta, e.pressPosition}); }
    void OnEndDrag(PointerEventData& e) override { calls.push_back({"end", e.position, e.delta, e.pressPosition}); }
};

TEST_F(EventsTest, ScrollViewDragCarriesDeltasAndMovesTheContent) {
    RectTransform* view = Element("view", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 600}});
    With<Image>(view);
    With<RectMask2D>(view);
    auto* scroll = With<ScrollRect>(view);
    // On the same entity as the scroll rect: both must receive the drag, neither may swallow it.
    auto* probe = With<DragProbe>(view);
    RectTransform* content = Element("content", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {-500, 0}, {3000, 600}}, &view->GetEntity());
    scroll->content.Reset(content);
    // One axis, no glide and a hard stop leave the content's position to depend on the pointer's
    // travel alone.
    scroll->vertical = false;
    scroll->inertia = false;
    scroll->movementType = MovementType::Clamped;
    MakeButton("cell", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {600, 0}, {300, 300}}, &content->GetEntity());
    std::vector<Vec2> published;
    scroll->onEndDrag.Subscribe([&](const PointerEventData& e) { published.push_back(e.position - e.pressPosition); });
    world.Frames(1);

    Vec2 start = Centre(view);
    // Screen pixels for each canvas unit, 540 / 1242 = 0.435 at the fixture's screen size.
    float s = canvas->ScaleFactor();
    Pointer(PointerEventType::Down, start);
    world.Frames(1);
    Pointer(PointerEventType::Move, start + Vec2{-4, 0});  // under the threshold: no drag yet
    world.Frames(1);
    Pointer(PointerEventType::Move, start + Vec2{-30, 2});
    world.Frames(1);
    Pointer(PointerEventType::Move, start + Vec2{-80, 2});
    world.Frames(1);
    Pointer(PointerEventType::Up, start + Vec2{-80, 2});
    world.Frames(1);

    // Three moves and a release make four calls: nothing for the move to -4, begin and drag for
    // -30, a second drag for -80, and the end.
    ASSERT_EQ(probe->calls.size(), 4u);
    EXPECT_EQ(probe->calls[0].what, "begin");
    EXPECT_EQ(probe->calls[1].what, "drag");
    // Deltas count from the move before, even one under the threshold: -30 + 4 = -26, then -80 +
    // 30 = -50.
    EXPECT_EQ(probe->calls[1].delta, (Vec2{-26, 2}));
    EXPECT_EQ(probe->calls[2].delta, (Vec2{-50, 0}));
    EXPECT_EQ(probe->calls[3].what, "end");
    for (auto& c : probe->calls) EXPECT_EQ(c.press, start);
    EXPECT_EQ(probe->calls[3].position, (start + Vec2{-80, 2}));
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], (Vec2{-80, 2}));
    // Horizontal only: the content moved by the pointer's x travel after the threshold, in canvas units.
    EXPECT_NEAR(content->AnchoredPosition().x, -500 - 76 / s, 0.01f);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0);
    EXPECT_TRUE(clicks.empty()) << "a drag is not a click";

    // Clamped: dragging far right stops at the left edge of the content.
    Pointer(PointerEventType::Down, start);
    world.Frames(1);
    // 400 pixels are 920 units, more than the 675 the content has left to its edge, so the clamp
    // must take effect.
    Pointer(PointerEventType::Move, start + Vec2{400, 0});
    world.Frames(1);
    Pointer(PointerEventType::Up, start + Vec2{400, 0});
    world.Frames(1);
    auto [clo, chi] = Bounds(content);
    auto [vlo, vhi] = Bounds(view);
    EXPECT_NEAR(clo.x, vlo.x, 0.01f);
    // The mask clips hits to the view: the content outside it catches nothing.
    EXPECT_EQ(Ui().RaycastTop({vhi.x + 10, start.y}), nullptr);
}

TEST_F(EventsTest, ScrollViewGlidesAfterAFlickAndSpringsBackFromTheEdge) {
    // A view of 1000 over content of 4000 leaves plenty of room to glide.
    RectTransform* view = Element("view", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 600}});
    With<Image>(view);
    auto* scroll = With<ScrollRect>(view);
    RectTransform* content = Element("content", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {-500, 0}, {4000, 600}}, &view->GetEntity());
    scroll->content.Reset(content);
    scroll->vertical = false;
    world.Frames(1);
    Vec2 start = Centre(view);
    Pointer(PointerEventType::Down, start);
    world.Frames(1);
    // 40 pixels in each of three frames, so the finger is still moving when it lifts and leaves a
    // speed behind.
    for (int i = 1; i <= 3; ++i) {
        Pointer(PointerEventType::Move, start + Vec2{-40.0f * i, 0});
        world.Frames(1);
    }
    Pointer(PointerEventType::Up, start + Vec2{-120, 0});
    world.Frames(1);
    float released = content->AnchoredPosition().x;
    EXPECT_LT(scroll->velocity.x, 0);
    world.Frames(30);
    float glided = content->AnchoredPosition().x;
    EXPECT_LT(glided, released - 50) << "inertia carries the content on";
    world.Frames(600);
    // Exactly 0 and not merely small: the glide has to end, not just get slower and slower.
    EXPECT_EQ(scroll->velocity.x, 0) << "and it comes to rest";

    // Dragged past the left limit, the elastic edge pulls the content back after release.
    scroll->inertia = false;
    content->SetAnchoredPosition({0, 0});  // its left edge on the view's
    Pointer(PointerEventType::Down, start);
    world.Frames(1);
    Pointer(PointerEventType::Move, start + Vec2{200, 0});
    world.Frames(1);
    auto [vlo, vhi] = Bounds(view);
    // 200 pixels of pointer travel beyond the limit show as 100.
    EXPECT_NEAR(Bounds(content).first.x, vlo.x + 100, 0.1f) << "past the edge it follows at half speed";
    Pointer(PointerEventType::Up, start + Vec2{200, 0});
    world.Frames(1);
    // One frame after the release the way back has already begun; sixty more bring the edge within
    // half a pixel of the view's.
    EXPECT_LT(Bounds(content).first.x, vlo.x + 100);
    world.Frames(60);
    EXPECT_NEAR(Bounds(content).first.x, vlo.x, 0.5f);
    EXPECT_NEAR(scroll->NormalizedPosition().x, 0, 1e-3f);
}

}  // namespace
