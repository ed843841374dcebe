/*
 * Checks how UI components become overlay geometry: vertex positions, texture coordinates, index
 * counts, draw commands, clip rectangles and colours. The fixture tests place elements on a
 * canvas, set component fields directly and read the draw list after a refresh. The sprite library
 * tests rasterise into plain RGBA buffers and look at alpha, or feed JSON to the loaders and
 * search the error text. The atlas and the asset root are shared state that outlives a single
 * test, so the test that moves the asset root sets it back at its end.
 */
#include <cmath>

#include "engine/content/assets.h"
#include "engine/content/json.h"
#include "engine/content/template.h"
#include "engine/render/font.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Placement;

namespace {

// The static helpers only read the list handed to them; they need no canvas and no refresh of
// their own.
class DrawingTest : public uitest::UiTest {
protected:
    // Refreshes the UI first, so fields set just before the call are in the geometry it returns.
    // The result is a reference and not a snapshot: take the numbers you need from it before you
    // change a component and call this again.
    const OverlayDrawList& List() {
        Ui().Refresh(true);
        return canvas->DrawList();
    }
    // Screen bounds of the vertices [first, first + count).
    static std::pair<Vec2, Vec2> VertexBounds(const OverlayDrawList& l, std::size_t first, std::size_t count) {
        // Starts inside out, so the first vertex replaces both corners; a count of 0 returns the
        // corners still inverted. first + count must stay within the vertex array, which the
        // caller asserts beforehand.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (std::size_t i = first; i < first + count; ++i)
            lo = glm::min(lo, Vec2{l.vertices[i].x, l.vertices[i].y}), hi = glm::max(hi, Vec2{l.vertices[i].x, l.vertices[i].y});
        return {lo, hi};
    }
    // Half the absolute cross product of two edges is a triangle's area, so the winding does not
    // matter. The sum equals the covered area only while the triangles do not overlap. Corners (0,
    // 0), (4, 0) and (0, 2) give |4 * 2 - 0 * 0| / 2 = 4.
    static float TriangleArea(const OverlayDrawList& l) {
        float area = 0;
        // Adding to i, instead of subtracting from the unsigned size, keeps an empty list from
        // wrapping around; it sums to 0.
        for (std::size_t i = 0; i + 2 < l.indices.size(); i += 3) {
            auto& a = l.vertices[l.indices[i]];
            auto& b = l.vertices[l.indices[i + 1]];
            auto& c = l.vertices[l.indices[i + 2]];
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        }
        return area;
    }
};

TEST_F(DrawingTest, FillAmountsCutTheQuadAndItsTextureCoordinates) {
    // A placement reads anchor min, anchor max, pivot, anchored position and size, in canvas
    // units. With both anchors on one point the size is the element's full size.
    RectTransform* bar = Element("bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 100}});
    auto* img = With<Image>(bar);
    ASSERT_TRUE(img->SetSprite("progress_fill"));
    img->type = ImageType::Filled;
    // Taken once before the loop: the fill cuts the drawn quad, not the element, so the cases are
    // all measured against the same full bounds.
    auto [lo, hi] = Bounds(bar);
    Vec2 size = hi - lo;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Vec2 wantLo, wantHi;  // fractions of the element
    };
    // Origin 0 keeps the left or bottom part, origin 1 the right or top part. A quarter from the
    // right spans 1 - 0.25 = 0.75 to 1 of the width; 0.4 from the top spans 0.6 to 1 of the
    // height.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {0, 0}, {0.25f, 1}},
        {FillMethod::Horizontal, 1, 0.25f, {0.75f, 0}, {1, 1}},
        {FillMethod::Vertical, 0, 0.4f, {0, 0}, {1, 0.4f}},
        {FillMethod::Vertical, 1, 0.4f, {0, 0.6f}, {1, 1}},
        {FillMethod::Horizontal, 0, 1.5f, {0, 0}, {1, 1}},  // clamped
    };
    for (auto& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        const OverlayDrawList& l = List();
        // Has to stop the test on a mismatch, because the bounds below index four vertices.
        ASSERT_EQ(l.vertices.size(), 4u);
        auto [vlo, vhi] = VertexBounds(l, 0, 4);
        EXPECT_NEAR(vlo.x, lo.x + size.x * c.wantLo.x, 0.01f);
        EXPECT_NEAR(vhi.x, lo.x + size.x * c.wantHi.x, 0.01f);
        EXPECT_NEAR(vlo.y, lo.y + size.y * c.wantLo.y, 0.01f);
        EXPECT_NEAR(vhi.y, lo.y + size.y * c.wantHi.y, 0.01f);
    }
    // The texture is cut like the quad: a quarter fill shows a quarter of the sprite's region.
    img->fillMethod = FillMethod::Horizontal;
    img->fillOrigin = 0;
    img->fillAmount = 1;
    const OverlayDrawList& full = List();
    // Vertices 0 and 2 are opposite corners, so their u difference is the width of the region in
    // the atlas. It is kept as a plain number because the next List() may rewrite the list behind
    // full.
    float fullU = full.vertices[2].u - full.vertices[0].u;
    img->fillAmount = 0.25f;
    const OverlayDrawList& quarter = List();
    EXPECT_NEAR(quarter.vertices[2].u - quarter.vertices[0].u, fullU * 0.25f, 1e-6f);
    EXPECT_GT(quarter.vertices[0].v, quarter.vertices[1].v) << "v runs downwards in the texture";

    // An empty fill must give no vertices at all, rather than a quad of zero width.
    img->fillAmount = 0;
    EXPECT_TRUE(List().vertices.empty());
}

// Judges the sweep by its area, so the test does not depend on how many triangles it is split
// into.
TEST_F(DrawingTest, RadialFillCoversItsShareOfTheRectangle) {
    RectTransform* timer = Element("timer", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200}});
    auto* img = With<Image>(timer);
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Radial360;
    auto [lo, hi] = Bounds(timer);
    // In screen pixels, like the vertices, so the areas compare without a scale.
    float total = (hi.x - lo.x) * (hi.y - lo.y);
    for (float amount : {0.125f, 0.3f, 0.5f, 0.75f, 0.99f}) {
        img->fillAmount = amount;
        const OverlayDrawList& l = List();
        float area = TriangleArea(l);
        // Equal angles do not give equal areas in a non-square rectangle, but the ends are exact.
        if (amount == 0.5f) {
            // Half a turn is bounded by a straight line through the centre, which halves a
            // rectangle whatever its sides and whatever edge the sweep starts from.
            EXPECT_NEAR(area, total * 0.5f, total * 1e-4f);
        }
        EXPECT_GT(area, 0);
        // The margin absorbs float rounding. An area above it would mean overlapping triangles or
        // a sweep that leaves the rectangle.
        EXPECT_LE(area, total * 1.0001f);
    }
    img->fillOrigin = 0;  // bottom, clockwise: a quarter sweeps the bottom-left quadrant
    img->fillAmount = 0.25f;
    const OverlayDrawList& l = List();
    // A sweep that starts straight down and turns clockwise by a quarter ends pointing left, so no
    // vertex may lie right of the centre line. The four quadrants are equal, hence exactly a
    // quarter of the area although the sides differ.
    for (auto& v : l.vertices) EXPECT_LE(v.x, (lo.x + hi.x) * 0.5f + 0.01f);
    EXPECT_NEAR(TriangleArea(l), total * 0.25f, total * 1e-4f);
}

TEST_F(DrawingTest, ImagesBatchIntoOneCommandAndTextBreaksTheBatch) {
    for (int i = 0; i < 10; ++i) {
        // The images are 40 wide and 50 apart, so none overlap. Plain and sprite images alternate,
        // which would break the batch at each step if the two kinds used different textures.
        auto* img = With<Image>(Element("i" + std::to_string(i), {{0, 0}, {0, 0}, {0, 0}, {i * 50.0f, 0}, {40, 40}}));
        if (i % 2) img->SetSprite("coin");
    }
    const OverlayDrawList& l = List();
    ASSERT_EQ(l.commands.size(), 1u) << "plain and sprite images share the sprite atlas";
    // Ten quads of two triangles: 10 * 2 * 3 = 60 indices.
    EXPECT_EQ(l.commands[0].indexCount, 60u);
    // Compares addresses: the command must refer to the shared atlas itself.
    EXPECT_EQ(l.commands[0].texture, &SpriteAtlas::Texture());
    auto* label = With<Text>(Element("label", {{0, 0}, {0, 0}, {0, 0}, {0, 100}, {400, 100}}));
    label->text = "Go";
    // Drawing order has to hold, so this image cannot join the first command although it uses the
    // same atlas: sprites, font, sprites make three commands.
    With<Image>(Element("after", {}));
    const OverlayDrawList& l2 = List();
    ASSERT_EQ(l2.commands.size(), 3u);
    EXPECT_EQ(l2.commands[1].texture, &Font::Default().Atlas());
    // Two glyphs at 6 indices each.
    EXPECT_EQ(l2.commands[1].indexCount, 12u);
}

TEST_F(DrawingTest, GroupsMultiplyAlphaAndMasksClip) {
    RectTransform* outer = Element("outer", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    With<CanvasGroup>(outer)->alpha = 0.5f;
    RectTransform* inner = Element("inner", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}}, &outer->GetEntity());
    With<CanvasGroup>(inner)->alpha = 0.5f;
    With<RectMask2D>(inner);
    // At 800 wide the image sticks out of the 400 wide mask. It keeps its four vertices all the
    // same, as the mask acts through the command's clip rectangle and does not cut the quad.
    auto* img = With<Image>(Element("img", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 100}}, &inner->GetEntity()));
    img->color = {1, 0, 0, 0.8f};
    const OverlayDrawList& l = List();
    ASSERT_EQ(l.vertices.size(), 4u);
    EXPECT_EQ(l.vertices[0].r, 255);
    EXPECT_EQ(l.vertices[0].g, 0);
    EXPECT_EQ(l.vertices[0].a, 51);  // 0.8 * 0.5 * 0.5
    ASSERT_EQ(l.commands.size(), 1u);
    ASSERT_TRUE(l.commands[0].clip);
    auto [lo, hi] = Bounds(inner);
    EXPECT_NEAR(l.commands[0].clipX, lo.x, 0.01f);
    EXPECT_NEAR(l.commands[0].clipW, hi.x - lo.x, 0.01f);
    // An ignoring group starts over from its own alpha.
    auto* reset = With<CanvasGroup>(&img->GetRectTransform());
    reset->ignoreParentGroups = true;
    // 0.8 * 1 * 255 = 204: the new group still has its default alpha, and the two halves above it
    // no longer count.
    EXPECT_EQ(List().vertices[0].a, 204);
}

TEST_F(DrawingTest, CanvasesAreListedBySortingOrder) {
    With<Image>(Element("a", {}));
    Entity* top = world->CreateEntity("Top");
    auto* topCanvas = top->AddComponent<Canvas>();
    topCanvas->sortingOrder = 5;
    Entity* under = world->CreateEntity("Under");
    auto* underCanvas = under->AddComponent<Canvas>();
    // Higher than the 5 of the other canvas, so sorting order alone would put this one last; the
    // render mode has to win over it.
    underCanvas->sortingOrder = 10;
    underCanvas->renderMode = RenderMode::ScreenSpaceCamera;  // beneath every overlay canvas
    // The two new canvases hold no elements and must be listed all the same.
    world.Frames(1);
    const auto& drawn = Ui().DrawnCanvases();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], underCanvas);
    EXPECT_EQ(drawn[1], canvas);
    EXPECT_EQ(drawn[2], topCanvas);
}

TEST_F(DrawingTest, PreserveAspectKeepsTheSpriteProportions) {
    RectTransform* rt = Element("lock", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
    auto* img = With<Image>(rt);
    ASSERT_TRUE(img->SetSprite("lock"));  // 80 x 100
    img->preserveAspect = true;
    Rect r = img->DrawnRect();
    // The element's ratio is 400 / 200 = 2 and the sprite's 80 / 100 = 0.8, so the height is the
    // limit: 200 high and 200 * 0.8 = 160 wide. With the pivot in the centre the left edge lies at
    // -160 / 2 = -80.
    EXPECT_FLOAT_EQ(r.height, 200);
    EXPECT_FLOAT_EQ(r.width, 160);
    EXPECT_FLOAT_EQ(r.x, -80);
    // A failed lookup returns false and leaves the earlier sprite in place instead of clearing it.
    EXPECT_FALSE(img->SetSprite("no_such_sprite"));
    EXPECT_EQ(img->sprite->name, "lock");
}

TEST(SpriteLibraryTest, EverySpriteRasterisesWithSharpEdges) {
    test::TestWorld world;
    auto lib = SpriteLibrary::Get();
    ASSERT_TRUE(lib);
    for (const char* name : {"rect", "rounded_rect", "circle", "ring", "star", "arrow_right", "triangle", "heart",
                             "coin", "lock", "gift_box", "suitcase", "play", "cross", "gear", "check", "video",
                             "hanger", "house", "building", "hammer", "progress_frame", "close_button"})
        EXPECT_TRUE(lib->Find(name)) << name;
    for (const SpritePtr& s : lib->All()) {
        int w = int(s->size.x), h = int(s->size.y);
        // Four bytes a pixel and rows without padding, hence the stride of w * 4 below.
        std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
        RasterizeSprite(*s, w, h, px.data(), w * 4);
        int opaque = 0, partial = 0;
        // Byte 3 is the alpha of the first pixel, and each step moves on by one pixel. The
        // comparisons yield 0 or 1, so the sums count the solid and the partly covered pixels.
        for (std::size_t i = 3; i < px.size(); i += 4) opaque += px[i] == 255, partial += px[i] > 0 && px[i] < 255;
        // More than a twentieth must be solid, which is over 400 pixels for an 80 x 100 sprite; an
        // empty picture fails.
        EXPECT_GT(opaque, w * h / 20) << s->name;
        // Antialiased but sharp: the soft band is about one pixel wide along the outline.
        EXPECT_LT(partial, opaque) << s->name;
    }
    // A stretched rounded rectangle keeps its corner radius in pixels.
    auto button = lib->Find("progress_fill");
    for (int w : {400, 1600}) {
        std::vector<std::uint8_t> px(std::size_t(w) * 60 * 4);
        RasterizeSprite(*button, w, 60, px.data(), w * 4);
        EXPECT_EQ(px[3], 0) << "corner pixel is outside the rounding";
        // The alpha of a pixel lies at (row * w + column) * 4 + 3; here that is row 30, column 2.
        EXPECT_EQ(px[(30 * w + 2) * 4 + 3], 255) << "the middle of the left edge is inside";
        // Inside a 30-pixel corner circle, outside the ellipse a stretched corner would make.
        EXPECT_EQ(px[(10 * w + 20) * 4 + 3], 255) << "the radius does not stretch with the width";
    }
}

TEST(SpriteLibraryTest, UnknownSpriteNamesAreContentErrors) {
    test::TestWorld world;
    std::string error;
    auto doc = Json::parse(R"({"type": "Template", "root": {"name": "Icon", "components": [
        {"type": "RectTransform"}, {"type": "Image", "sprite": "coin_typo"}]}})");
    EXPECT_FALSE(Template::Create("templates/icon.json", doc, &error));
    EXPECT_NE(error.find("unknown sprite \"coin_typo\""), std::string::npos) << error;
    // The backslashes belong to the JSON: a raw string literal passes them on unchanged, and the
    // parser turns them into plain quotes.
    auto text = Json::parse(R"({"type": "Template", "root": {"name": "Price", "components": [
        {"type": "Text", "text": "<sprite name=\"coinz\"> 100"}]}})");
    EXPECT_FALSE(Template::Create("templates/price.json", text, &error));
    EXPECT_NE(error.find("unknown inline sprite \"coinz\""), std::string::npos) << error;
    // The counterpart that must load: a known sprite, and enum fields written by name.
    auto good = Json::parse(R"({"type": "Template", "root": {"name": "Icon", "components": [
        {"type": "Image", "sprite": "coin", "fillMethod": "Radial360", "imageType": "Filled"}]}})");
    EXPECT_TRUE(Template::Create("templates/icon_ok.json", good, &error)) << error;
}

}  // namespace

namespace {

TEST(SpriteLibraryTest, BadLibraryIsReportedAndImagesStillLoadWithoutIt) {
    std::string dir = test::MakeTempDir("ui-assets");
    test::WriteFile(dir, "build.json", R"({"type": "BuildSettings", "scenes": []})");
    // Two entries with three mistakes: a polygon of two points, a repeated name and a size of
    // width 0. One load must report them all, so the loader may not stop at its first error.
    test::WriteFile(dir, "ui/sprites.json", R"({"type": "SpriteLibrary", "sprites": [
        {"name": "a", "layers": [{"shape": "Polygon", "points": [[0, 0], [1, 1]]}]},
        {"name": "a", "size": [0, 10]}]})");
    test::TestWorld world({.assetsDir = dir, .bootContent = false});
    Assets::SetRoot(dir);
    std::string error;
    EXPECT_FALSE(Assets::LoadRecord("ui/sprites.json", &error));
    // The last part is a path into the document that counts from zero, so it names the second
    // entry.
    for (const char* part : {"a polygon needs 3 points", "duplicate sprite name \"a\"", "/sprites/1/size"})
        EXPECT_NE(error.find(part), std::string::npos) << part << " in " << error;
    // Without a usable library a named sprite is a content error, never a crash.
    auto doc = Json::parse(R"({"type": "Template", "root": {"components": [{"type": "Image", "sprite": "coin"}]}})");
    EXPECT_FALSE(Template::Create("t.json", doc, &error));
    EXPECT_NE(error.find("unknown sprite \"coin\""), std::string::npos) << error;
    // The root is static and would carry over to later tests. The checks above are EXPECTs, which
    // do not return early, so a failed one still gets here.
    Assets::SetRoot(SNACK_ASSETS_DIR);
}

}  // namespace

namespace {

// The sprite atlas starts small and grows (starting over) when full: regions taken after a growth
// point at the sprite's pixels in the larger image; past its largest it starts over at that size.
TEST(SpriteAtlasTest, GrowsWhenFullAndRegionsPointAtTheSprite) {
    std::vector<SpritePtr> sprites;
    for (int k = 0; k < 12; ++k) {
        auto s = std::make_shared<Sprite>();
        s->name = "red" + std::to_string(k);
        // One opaque red layer as large as the sprite and centred on it, so the colour in the
        // middle of its region is known.
        SpriteLayer square;
        square.size = s->size;
        square.center = s->size * 0.5f;
        square.color = {1, 0, 0, 1};
        s->layers.push_back(square);
        sprites.push_back(s);
    }
    // Large sprites until the atlas starts over; false when it never did.
    auto fill = [&] {
        // The generation shows that the atlas started over, which the width cannot once it is at
        // its largest. The sizes run from 200 to 1000 in steps of 40. Kept at full size, those of
        // one sprite alone take 8.79 million pixels, more than twice the 4.19 million of a 2048 x
        // 2048 image.
        std::uint64_t gen = SpriteAtlas::Generation();
        for (const SpritePtr& s : sprites)
            for (float px = 200; px < 1024; px += 40) {
                SpriteAtlas::Get(s, px, px);
                if (SpriteAtlas::Generation() != gen) return true;
            }
        return false;
    };
    // A reference to the live texture, so width and rgba show each growth below; first is a copy
    // and keeps the starting width.
    const OverlayTexture& atlas = SpriteAtlas::Texture();
    const int first = atlas.width, largest = 2048;
    ASSERT_LT(first, largest);
    ASSERT_TRUE(fill()) << "the atlas never filled up";
    EXPECT_EQ(atlas.width, first * 2);
    EXPECT_EQ(atlas.rgba.size(), std::size_t(atlas.width) * atlas.height * 4);
    // Fetched after the growth, since its coordinates are fractions of the image as it is now. At
    // a width of 1024, a u of 0.25 is column 256.
    SpriteAtlas::Region r = SpriteAtlas::Get(sprites[0], 300, 300);
    Vec2 centre = (r.uvMin + r.uvMax) * 0.5f;
    const std::uint8_t* texel =
        &atlas.rgba[(std::size_t(centre.y * atlas.height) * atlas.width + std::size_t(centre.x * atlas.width)) * 4];
    EXPECT_EQ(texel[0], 255);
    EXPECT_EQ(texel[1], 0);
    EXPECT_EQ(texel[3], 255);
    while (atlas.width < largest) ASSERT_TRUE(fill());
    // The loop above ends at the largest width, and a failed fill leaves the test, so it cannot
    // spin. One more fill must still start over, now without growing.
    ASSERT_TRUE(fill());
    EXPECT_EQ(atlas.width, largest);
}

}  // namespace
