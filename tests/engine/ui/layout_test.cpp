/*
 * Checks where elements end up for given anchors, screen sizes, parents and layout components.
 * Placements are authored in canvas units, and the canvas scale turns them into screen pixels, so
 * the expected values are mostly written as a screen fraction plus units times that scale. Tests
 * of the grid and the aspect fitter run a frame before they read the result, as the layout is
 * applied there. The safe area is static state, so its test ends with the override removed.
 */
#include <cmath>

#include "engine/ui/aspect_ratio_fitter.h"
#include "engine/ui/layout.h"
#include "engine/ui/safe_area.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Placement;

namespace {

class LayoutTest : public uitest::UiTest {};

// Expected screen bounds for an element authored in reference units, at a given screen size.
struct AnchorCase {
    const char* name;
    Placement placement;
    // Bounds as fractions of the screen plus offsets in reference units, scaled by the canvas.
    Vec2 minFrac, maxFrac, minRef, maxRef;
};

TEST_F(LayoutTest, AnchorsFollowTheScreenAtTwoSizes) {
    // With anchors apart the size is added to the anchored span: -80 on a stretched width leaves a
    // margin of 40 on each side. With anchors together it is the plain size, placed by the pivot.
    const AnchorCase cases[] = {
        {"bottom-left", {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 100}}, {0, 0}, {0, 0}, {20, 30}, {220, 130}},
        {"top-left", {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}}, {0, 1}, {0, 1}, {20, -130}, {220, -30}},
        {"top-right", {{1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}}, {1, 1}, {1, 1}, {-220, -130}, {-20, -30}},
        {"bottom-right", {{1, 0}, {1, 0}, {1, 0}, {-20, 30}, {200, 100}}, {1, 0}, {1, 0}, {-220, 30}, {-20, 130}},
        {"centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -40}, {300, 120}},
         {0.5f, 0.5f}, {0.5f, 0.5f}, {-140, -100}, {160, 20}},
        {"stretch with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -200}},
         {0, 0}, {1, 1}, {40, 100}, {-40, -100}},
        {"bottom bar stretched", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {0, 150}}, {0, 0}, {1, 0}, {0, 50}, {0, 200}},
    };
    std::vector<RectTransform*> elements;
    // Created once, before the screen changes, so each size below must move elements that already
    // exist. They share their index with the cases.
    for (auto& c : cases) elements.push_back(Element(c.name, c.placement));
    // The third size has another aspect ratio, which shows that the scale follows the width and
    // ignores the height.
    for (Vec2 screen : {Vec2{540, 960}, Vec2{1080, 1920}, Vec2{720, 1560}}) {
        world->SetScreenSize(int(screen.x), int(screen.y));
        world.Frames(1);
        float s = screen.x / Canvas::ReferenceWidth;  // matches the width by default
        ASSERT_NEAR(canvas->ScaleFactor(), s, 1e-5f);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            auto [lo, hi] = Bounds(elements[i]);
            // Top-right at 540 x 960, with s = 540 / 1242 = 0.435: the right edge is 540 - 20 *
            // 0.435 = 531.3 and the left edge 540 - 220 * 0.435 = 444.3.
            Vec2 wantLo = c.minFrac * screen + c.minRef * s, wantHi = c.maxFrac * screen + c.maxRef * s;
            EXPECT_NEAR(lo.x, wantLo.x, 0.01f) << c.name << " at " << screen.x;
            EXPECT_NEAR(lo.y, wantLo.y, 0.01f) << c.name << " at " << screen.x;
            EXPECT_NEAR(hi.x, wantHi.x, 0.01f) << c.name << " at " << screen.x;
            EXPECT_NEAR(hi.y, wantHi.y, 0.01f) << c.name << " at " << screen.x;
        }
    }
}

TEST_F(LayoutTest, MatchingTheHeightScalesByHeight) {
    canvas->matchWidthOrHeight = 1;
    // A square screen tells the two modes apart: 960 / 2208 = 0.435 by height, but 960 / 1242 =
    // 0.773 by width.
    world->SetScreenSize(960, 960);
    world.Frames(1);
    EXPECT_NEAR(canvas->ScaleFactor(), 960.0f / Canvas::ReferenceHeight, 1e-5f);
    RectTransform* full = Element("full", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto [lo, hi] = Bounds(full);
    EXPECT_NEAR(hi.x - lo.x, 960, 0.01f);
    EXPECT_NEAR(hi.y - lo.y, 960, 0.01f);
}

TEST_F(LayoutTest, NestedElementsFollowParentChangesAndRotation) {
    RectTransform* parent = Element("parent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    RectTransform* child = Element("child", {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}}, &parent->GetEntity());
    float s = canvas->ScaleFactor();
    // 270 is the middle of the 540 wide screen, and the parent's right edge lies half its 400
    // units beyond.
    EXPECT_NEAR(Bounds(child).second.x, 270 + 200 * s, 0.01f);
    parent->SetSizeDelta({600, 400});  // the child's corner anchor moves with the parent's edge
    EXPECT_NEAR(Bounds(child).second.x, 270 + 300 * s, 0.01f);
    // A quarter turn of the parent carries the child to the parent's top-left.
    parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
    // Before the turn the child's centre is 300 - 50 = 250 right and 200 - 50 = 150 up from the
    // parent's. A quarter turn maps (x, y) to (-y, x), so it comes to (-150, 250).
    Vec2 c = Centre(child);
    EXPECT_NEAR(c.x, 270 - 150 * s, 0.05f);
    EXPECT_NEAR(c.y, 480 + 250 * s, 0.05f);
}

TEST_F(LayoutTest, GridPlacesCellsInRowsFromTheTopLeft) {
    RectTransform* grid = Element("grid", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
    auto* g = With<GridLayoutGroup>(grid);
    g->cellSize = {100, 50};
    g->spacing = {10, 20};
    g->constraint = GridConstraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i) cells.push_back(Element("cell" + std::to_string(i), {}, &grid->GetEntity()));
    auto* skipped = Element("ignored", {}, &grid->GetEntity());
    // Set before the first frame, so the grid never places this child.
    With<LayoutElement>(skipped)->ignoreLayout = true;
    world.Frames(1);
    for (int i = 0; i < 5; ++i) {
        Rect r = cells[i]->GetRect();
        EXPECT_FLOAT_EQ(r.width, 100);
        EXPECT_FLOAT_EQ(r.height, 50);
        Vec3 local = cells[i]->GetTransform().LocalPosition();  // relative to the grid's centre
        // Steps are cell plus spacing, 110 across and 70 down; the 50 and 25 lead from a cell's
        // corner to its centre. Cell 4 is column 1 of row 1: x = -200 + 110 + 50 = -40 and y = 200
        // - 70 - 25 = 105.
        EXPECT_NEAR(local.x, -200 + (i % 3) * 110 + 50, 1e-3f) << i;
        EXPECT_NEAR(local.y, 200 - (i / 3) * 70 - 25, 1e-3f) << i;
    }
    EXPECT_FLOAT_EQ(skipped->SizeDelta().x, 100);  // untouched default
    EXPECT_FLOAT_EQ(skipped->GetTransform().LocalPosition().x, 0);
}

TEST_F(LayoutTest, AspectRatioFitterModes) {
    RectTransform* box = Element("box", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300}});
    auto* fit = With<AspectRatioFitter>(box);
    fit->aspectRatio = 2;
    fit->aspectMode = AspectMode::WidthControlsHeight;
    world.Frames(1);
    // 400 wide at a ratio of 2 gives 200, which replaces the authored 300. The modes run on the
    // same box, so the next one starts from this height.
    EXPECT_FLOAT_EQ(box->GetRect().height, 200);
    fit->aspectMode = AspectMode::HeightControlsWidth;
    world.Frames(1);
    EXPECT_FLOAT_EQ(box->GetRect().width, 400);  // 200 high now, so 400 wide
    fit->aspectMode = AspectMode::FitInParent;
    world.Frames(1);
    Rect screen = RequireRectTransform(*canvas).GetRect();  // 1242 x 2208
    // The parent is taller than it is wide, so the width is the limit: 1242 wide and 621 high.
    EXPECT_NEAR(box->GetRect().width, screen.width, 0.01f);
    EXPECT_NEAR(box->GetRect().height, screen.width / 2, 0.01f);
}

TEST_F(LayoutTest, SafeAreaIsTheScreenUnlessSet) {
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 0, 540, 960}));
    SafeArea::Set(Rect{0, 40, 540, 880});
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 40, 540, 880}));
    // Cut to the screen on each side: x from -10..590 to 0..540, and y from 0..2000 to 0..960.
    SafeArea::Set(Rect{-10, 0, 600, 2000});  // never larger than the screen
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 0, 540, 960}));
    // Without an override the area follows the screen again, including its new size.
    SafeArea::Set(std::nullopt);
    world->SetScreenSize(1080, 2340);
    EXPECT_EQ(SafeArea::Get(), (Rect{0, 0, 1080, 2340}));
}

}  // namespace
