// The store's pages: where a drag or a flick lands, the glide there, the arrows and the dots.
#include "tests/game/store/store_fixture.h"

#include "engine/ui/canvas_group.h"
#include "game/store/store_page_dots.h"

namespace game::store_test {
namespace {

// Opens the store on four pages of one skin each, three sold for coins and one for videos. The
// size checks in SetUp are fatal, so a wrong page count stops a test before its body runs.
class PageSnapTest : public StoreScreenTest {
protected:
    void SetUp() override {
        StoreScreenTest::SetUp();
        Open(Catalogue({{"Coins", {{0, 0, false}}}, {"Coins", {{1, 10}}}, {"Coins", {{2, 20}}}, {"Video", {{3, 0, true, 2}}}}));
        ASSERT_EQ(Snap().PageCount(), 4);
        ASSERT_EQ(Snap().MaxIndex(), 3);
    }
    float ContentX() const { return Content().AnchoredPosition().x; }
    bool TakesTouches() const { return Child("Pages")->GetComponent<engine::CanvasGroup>()->blocksRaycasts; }
    // Returns every lit dot rather than the first, so a dot left on from the previous page makes
    // the comparison fail. Empty slots are skipped.
    std::vector<int> LitDots() const {
        std::vector<int> lit;
        const auto& dots = Child("PageDots")->GetComponent<DynamicPagesCounter>()->PagePointers();
        for (std::size_t i = 0; i < dots.size(); ++i)
            if (dots[i] && dots[i]->IsActive()) lit.push_back(static_cast<int>(i));
        return lit;
    }
};

struct DragCase {
    const char* name;
    int from;
    float pages;  // dragged to the left (negative: to the right)
    bool flick;
    int lands;
};

// Whole pages dragged count in full, and a remainder above 5 % of a page adds one more: 1.06 lands
// on 2, but 1.04 on 1. A flick moves a page even below that share, and the result stays between
// the first and the last page.
TEST_F(PageSnapTest, ADragLandsOnThePageItsDistanceAndSpeedSay) {
    const DragCase cases[] = {
        {"3 % slowly glides back", 0, 0.03f, false, 0},
        {"3 % as a flick moves a page", 0, 0.03f, true, 1},
        {"half a page slowly moves a page", 0, 0.5f, false, 1},
        {"1.3 pages: one and the 30 % past it", 0, 1.3f, false, 2},
        {"1.06 pages: the 6 % past one exceeds 5 %", 0, 1.06f, false, 2},
        {"1.04 pages: the 4 % past one does not", 0, 1.04f, false, 1},
        {"to the right goes back", 2, -0.4f, false, 1},
        {"to the right of the first page stays", 0, -0.3f, false, 0},
        {"to the left of the last page stays", 3, 0.5f, true, 3},
    };
    const float w = PageWidth();
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Jumps without a glide, so each case starts at rest on its own page whatever the last one
        // did.
        Snap().MoveToIndex(c.from);
        // The finger moved the content (the scroll view does that) by `pages` widths.
        Content().SetAnchoredPosition({-w * static_cast<float>(c.from) - c.pages * w, 0});
        engine::PointerEventData e;
        e.pressPosition = {400, 500};
        e.position = {400 - c.pages * 200, 500};
        // The first two cases differ only here: the same 3 % drag ends on page 0 with a delta of
        // -1 and on page 1 with -80.
        e.delta = {c.flick ? -80.0f : -1.0f, 0};
        Snap().OnBeginDrag(e);
        Snap().OnDrag(e);
        Snap().OnEndDrag(e);
        // The target page is settled as soon as the drag ends, while the content has yet to glide
        // there and touches are refused.
        EXPECT_EQ(Snap().CurrentIndex(), c.lands);
        EXPECT_TRUE(Snap().IsLerping());
        EXPECT_FALSE(TakesTouches());
        world.Seconds(0.25f);  // the glide takes 200 ms
        EXPECT_FALSE(Snap().IsLerping());
        EXPECT_TRUE(TakesTouches());
        EXPECT_NEAR(ContentX(), -w * static_cast<float>(c.lands), 0.01f);
        EXPECT_EQ(LitDots(), std::vector<int>{c.lands});
    }
}

TEST_F(PageSnapTest, TheGlideFollowsRealTimeAndRefusesTouchesUntilItEnds) {
    const float w = PageWidth();
    Snap().SnapToIndex(2);
    world.Frames(6);  // 100 ms of 200
    // Halfway through the time the content should be about halfway to page 2, one width to the
    // left, give or take a tenth of a width.
    EXPECT_NEAR(ContentX(), -w * 2 * 0.5f, w * 0.1f);
    EXPECT_FALSE(TakesTouches());
    // Makes 14 frames in all, about 233 ms, which is past the end of the glide.
    world.Frames(8);
    EXPECT_FLOAT_EQ(ContentX(), -w * 2);
    EXPECT_TRUE(TakesTouches());
}

TEST_F(PageSnapTest, TheFingerDragsSlowlyOrFlicksThroughTheScrollView) {
    const engine::Vec2 start = Centre(*Child("Pages"));
    // Slowly, about half the view to the left, 5 pixels a frame.
    Pointer(engine::PointerEventType::Down, start);
    world.Frames(1);
    // Sixty moves of 5 pixels make 300. A frame runs after each one, so the scroll view sees a
    // slow, steady drag and not a single leap.
    for (int i = 1; i <= 60; ++i) {
        Pointer(engine::PointerEventType::Move, {start.x - 5.0f * static_cast<float>(i), start.y});
        world.Frames(1);
    }
    EXPECT_LT(ContentX(), -PageWidth() * 0.45f);  // the content followed the finger
    EXPECT_GT(ContentX(), -PageWidth() * 0.6f);
    // Released where the last move ended, so the release adds no speed of its own and the distance
    // alone decides the page.
    Pointer(engine::PointerEventType::Up, {start.x - 300, start.y});
    world.Seconds(0.3f);
    EXPECT_EQ(Snap().CurrentIndex(), 1);
    EXPECT_FLOAT_EQ(ContentX(), -PageWidth());

    // A quick flick of a few pixels to the right goes back a page.
    Pointer(engine::PointerEventType::Down, start);
    world.Frames(1);
    Pointer(engine::PointerEventType::Move, {start.x + 12, start.y});
    world.Frames(1);
    // 28 pixels within one frame, 40 in all: far less than the slow drag covered, so it is the
    // speed that turns the page back.
    Pointer(engine::PointerEventType::Move, {start.x + 40, start.y});
    world.Frames(1);
    Pointer(engine::PointerEventType::Up, {start.x + 40, start.y});
    world.Seconds(0.3f);
    EXPECT_EQ(Snap().CurrentIndex(), 0);
    EXPECT_FLOAT_EQ(ContentX(), 0);
}

TEST_F(PageSnapTest, TheArrowsPageOneAtATimeAndHideAtTheEnds) {
    engine::Entity* left = Child("LeftArrow");
    engine::Entity* right = Child("RightArrow");
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_TRUE(right->ActiveSelf());
    for (int page = 1; page <= 3; ++page) {
        Click(*right);
        world.Seconds(0.25f);
        EXPECT_EQ(Snap().CurrentIndex(), page);
        EXPECT_TRUE(left->ActiveSelf());
        // The right arrow stays through pages 1 and 2 and goes on page 3, the last.
        EXPECT_EQ(right->ActiveSelf(), page < 3);
    }
    // Called directly, because the right arrow is hidden by now and cannot be clicked.
    Snap().SnapToNext();  // past the last page: it stays
    EXPECT_EQ(Snap().CurrentIndex(), 3);
    world.Seconds(0.25f);
    Click(*left);
    world.Seconds(0.25f);
    EXPECT_EQ(Snap().CurrentIndex(), 2);
    EXPECT_TRUE(right->ActiveSelf());
    // No frame runs after this jump, so the arrow, the content and the dots must all be right at
    // once.
    Snap().MoveToIndex(0);
    EXPECT_FALSE(left->ActiveSelf());
    EXPECT_FLOAT_EQ(ContentX(), 0);
    EXPECT_EQ(LitDots(), std::vector<int>{0});
    EXPECT_EQ(Child("PageDots")->GetTransform().ChildCount(), 4u);
}

TEST_F(PageSnapTest, EveryOpeningStartsOnTheFirstPageWithFreshDots) {
    // Moves off the first page, so that the checks after reopening show a real reset.
    Snap().MoveToIndex(2);
    Reopen();
    EXPECT_EQ(Snap().CurrentIndex(), 0);
    EXPECT_FLOAT_EQ(ContentX(), 0);
    EXPECT_EQ(LitDots(), std::vector<int>{0});
    // Four again and not eight: the dots of the previous opening must not pile up. The child count
    // is read a frame later than the list.
    EXPECT_EQ(Child("PageDots")->GetComponent<DynamicPagesCounter>()->PagePointers().size(), 4u);
    world.Frames(1);
    EXPECT_EQ(Child("PageDots")->GetTransform().ChildCount(), 4u);
}

}  // namespace
}  // namespace game::store_test
