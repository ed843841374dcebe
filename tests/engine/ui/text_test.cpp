/*
 * Checks how text becomes positioned glyphs and then draw commands. Labels are hung under the
 * fixture's canvas, and the tests read the layout's lines and glyphs directly for measuring,
 * kerning, wrapping, alignment and decoding. Where the picture matters, they refresh the UI and
 * look at the canvas draw list or at the atlas pixels. The default font and its glyph atlas are
 * shared by the tests, so none of them may assume that the atlas starts empty.
 */
#include "engine/render/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::Placement;

namespace {

class TextTest : public uitest::UiTest {
protected:
    // Puts a label in the middle of the canvas. The size is both the box that lines wrap in and
    // the rectangle that alignment works against.
    Text* Label(const std::string& s, Vec2 size, float fontSize = 50) {
        auto* t = With<Text>(Element("label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size}));
        t->text = s;
        t->fontSize = fontSize;
        return t;
    }
    // Rebuilds a line from its range of glyphs, first up to first + count. Trailing spaces are
    // dropped, which lets a line that keeps the space it was broken at, "the quick ", compare
    // equal to "the quick".
    static std::u32string LineText(const TextLayout& l, std::size_t line) {
        std::u32string out;
        for (int i = 0; i < l.lines[line].count; ++i) out += l.glyphs[l.lines[line].first + i].codepoint;
        while (!out.empty() && out.back() == U' ') out.pop_back();
        return out;
    }
};

TEST_F(TextTest, MeasuresChineseAndLatinGlyphs) {
    ASSERT_TRUE(Font::Default().Loaded());
    Text* t = Label("关卡 1", {1000, 200});
    const TextLayout& l = t->GetLayout();
    ASSERT_EQ(l.lines.size(), 1u);
    ASSERT_EQ(l.glyphs.size(), 4u);
    // Chinese glyphs are one em wide; Latin ones are narrower and differ by letter.
    EXPECT_NEAR(l.glyphs[0].advance, 50, 3);
    EXPECT_NEAR(l.glyphs[1].advance, 50, 3);
    EXPECT_GT(l.glyphs[0].quad.width, 30) << "a real glyph, not an empty box";
    EXPECT_LT(l.glyphs[3].advance, 40);
    // The space at index 2 counts towards the line width like any other glyph.
    EXPECT_NEAR(l.lines[0].width, l.glyphs[0].advance + l.glyphs[1].advance + l.glyphs[2].advance + l.glyphs[3].advance,
                1e-3f);
    // Assigning the field is enough: the next GetLayout call must notice the new text without a
    // refresh.
    t->text = "iiii";
    float narrow = t->GetLayout().lines[0].width;
    t->text = "WWWW";
    EXPECT_GT(t->GetLayout().lines[0].width, narrow * 2);
    for (char32_t cp : std::u32string_view(U"关卡胜利新皮肤通过房间")) EXPECT_TRUE(Font::Default().HasGlyph(cp)) << unsigned(cp);
}

// The Latin font is the one shipped with the game and its pairs are kerned: "AV" and "To" sit
// closer than their letters' own widths, while "HH" does not move.
TEST_F(TextTest, KernedPairsSitCloser) {
    Font& font = Font::Default();
    EXPECT_NE(font.LatinFile().find("assets/fonts/DejaVuSans.ttf"), std::string::npos) << font.LatinFile();
    EXPECT_FALSE(font.ChineseFile().empty());
    struct Case {
        const char* text;
        bool closer;
    };
    auto width = [&](const std::string& text) {
        Text* t = Label(text, {1000, 200});
        return t->GetLayout().lines[0].width;
    };
    for (Case c : {Case{"AV", true}, Case{"To", true}, Case{"Yo", true}, Case{"HH", false}}) {
        std::string a(1, c.text[0]), b(1, c.text[1]);
        // A letter alone has no neighbour to kern with, so the two separate widths add up to the
        // unkerned width of the pair.
        float apart = width(a) + width(b);
        Text* t = Label(c.text, {1000, 200});
        const TextLayout& l = t->GetLayout();
        ASSERT_EQ(l.glyphs.size(), 2u);
        if (c.closer) {
            // Kerning must take off more than 3%: letters that add up to 60 units have to measure
            // under 58.2 as a pair.
            EXPECT_LT(l.lines[0].width, apart * 0.97f) << c.text;
            std::u32string s = DecodeUtf8(c.text);
            // The font's own line measure has to apply the same kerning as the layout, here by
            // more than one unit at size 50.
            EXPECT_LT(font.MeasureLine(s, 50), font.Advance(s[0], 50) + font.Advance(s[1], 50) - 1) << c.text;
        } else {
            EXPECT_NEAR(l.lines[0].width, apart, 1e-3f) << c.text;
        }
    }
    EXPECT_EQ(font.Kerning(U'A', U'关', 50), 0.0f) << "no kerning across fonts";
}

TEST_F(TextTest, WrapsWordsAndChineseWithinTheWidth) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::u32string> lines;
    };
    // At the default size of 50 a Chinese glyph is about 50 wide. Four of them take about 200 and
    // fit in 210, while a fifth would need 250. In the 110 box two glyphs fit but the mark after
    // them does not, and it takes its neighbour down to the second line with it.
    const Case cases[] = {
        {"the quick brown fox jumps", 330, {U"the quick", U"brown fox", U"jumps"}},
        {"first\nsecond", 1000, {U"first", U"second"}},
        {"通过关卡通过关卡", 210, {U"通过关卡", U"通过关卡"}},
        // Closing punctuation stays with the character before it.
        {"胜利!", 110, {U"胜", U"利!"}},
        // A word wider than the box breaks between letters.
        {"mmmmmmmmmm", 200, {U"mmmm", U"mmmm", U"mm"}},
    };
    for (auto& c : cases) {
        Text* t = Label(c.text, {c.width, 600});
        const TextLayout& l = t->GetLayout();
        ASSERT_EQ(l.lines.size(), c.lines.size()) << c.text;
        for (std::size_t i = 0; i < l.lines.size(); ++i) {
            EXPECT_EQ(LineText(l, i), c.lines[i]) << c.text << " line " << i;
            EXPECT_LE(l.lines[i].width, c.width + 1e-3f) << c.text;
        }
        // With wrapping off, just the newline in the text splits it: two lines for "first\nsecond"
        // and one for each of the other cases.
        t->wrapping = false;
        EXPECT_EQ(t->GetLayout().lines.size(), std::string(c.text).find('\n') == std::string::npos ? 1u : 2u);
        // Removes the label before the next case adds its own. Both t and l are dead after this
        // call.
        world->DestroyImmediate(&t->GetEntity());
    }
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRectangle) {
    Text* t = Label("Ok", {600, 300});
    // The rectangle and the glyph quads are compared in one space with y pointing up: r.y is the
    // bottom edge and r.y + r.height the top.
    Rect r = t->GetRectTransform().GetRect();
    for (TextAnchor anchor : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
        t->alignment = anchor;
        const TextLayout& l = t->GetLayout();
        float w = l.lines[0].width;
        float top = -1e9f, bottom = 1e9f;
        // Finds the highest and lowest quad edges over all glyphs; the starting values of -1e9 and
        // 1e9 lose to the first real glyph.
        for (auto& g : l.glyphs) top = std::max(top, g.quad.y + g.quad.height), bottom = std::min(bottom, g.quad.y);
        if (anchor == TextAnchor::UpperLeft) {
            EXPECT_LE(top, r.y + r.height + 1e-3f);
            EXPECT_GT(top, r.y + r.height - 60);
            EXPECT_NEAR(l.glyphs[0].quad.x, r.x, 10);
        } else if (anchor == TextAnchor::MiddleCenter) {
            EXPECT_NEAR((top + bottom) * 0.5f, r.Center().y, 12);
            EXPECT_NEAR(l.glyphs[0].quad.x + w * 0.5f, r.Center().x, 10);
        } else {
            EXPECT_GE(bottom, r.y - 20);
            EXPECT_LT(bottom, r.y + 20);
            // Glyph 1 is the last letter of "Ok", and its right edge is what should meet the right
            // side of the rectangle.
            EXPECT_NEAR(l.glyphs[1].quad.x + l.glyphs[1].quad.width, r.x + r.width, 10);
        }
    }
}

TEST_F(TextTest, UpperCaseAndInvalidUtf8) {
    // The bytes C3 A9 encode one character, U+00E9. Upper-casing must therefore work on code
    // points, not on bytes, to reach U+00C9.
    Text* t = Label("level \xC3\xA9", {1000, 200});
    t->upperCase = true;
    EXPECT_EQ(LineText(t->GetLayout(), 0), U"LEVEL \u00C9");
    // FF can't begin a character and becomes one replacement. E5 85 is a three-byte form cut short
    // by the end of the text, and each of its bytes becomes a replacement of its own. The literal
    // is split after \xFF because the b would otherwise be read as another hex digit.
    EXPECT_EQ(DecodeUtf8("a\xFF" "b\xE5\x85"), U"a\uFFFDb\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "overlong forms are rejected";
}

TEST_F(TextTest, MissingGlyphsAndSpritesShowABox) {
    // A private-use code point at the end of the Unicode range; the bytes F4 8F BF BD below are
    // its UTF-8 form.
    const char32_t missing = 0x10FFFD;
    ASSERT_FALSE(Font::Default().HasGlyph(missing));
    Text* t = Label("a\xF4\x8F\xBF\xBD" "b <sprite name=\"nope\">", {1000, 200});
    const TextLayout& l = t->GetLayout();
    // The five are a, the missing character, b, the space and the whole sprite tag, which
    // collapses into a single glyph.
    ASSERT_EQ(l.glyphs.size(), 5u);
    EXPECT_GT(l.glyphs[1].quad.width, 5);
    EXPECT_GT(l.glyphs[1].quad.height, 10);
    EXPECT_GT(l.glyphs[1].advance, l.glyphs[1].quad.width);
    EXPECT_FALSE(l.glyphs[4].sprite);
    EXPECT_GT(l.glyphs[4].quad.width, 5) << "an unknown inline sprite is a box too";
    // The box is drawn: its border pixels in the atlas are opaque.
    const OverlayTexture& atlas = Font::Default().Atlas();
    // Texture coordinates are fractions of the atlas, so multiplying by its size gives the texel
    // at the box's corner. Pixels take four bytes, and offset 3 is the alpha.
    int x = int(l.glyphs[1].uvMin.x * atlas.width), y = int(l.glyphs[1].uvMin.y * atlas.height);
    EXPECT_EQ(atlas.rgba[(std::size_t(y) * atlas.width + x) * 4 + 3], 255);
    world.Frames(1);  // and drawing it does not fail
}

TEST_F(TextTest, InlineSpriteBeforeAPrice) {
    Text* t = Label("<sprite name=\"coin\"> 250", {1000, 200});
    t->outlineWidth = 2;
    const TextLayout& l = t->GetLayout();
    // The tag counts as one glyph, followed by the space and the three digits.
    ASSERT_EQ(l.glyphs.size(), 5u);
    ASSERT_TRUE(l.glyphs[0].sprite);
    EXPECT_EQ(l.glyphs[0].sprite->name, "coin");
    EXPECT_NEAR(l.glyphs[0].quad.width, l.glyphs[0].quad.height, 0.01f) << "the coin keeps its square shape";
    EXPECT_GT(l.glyphs[2].quad.x, l.glyphs[0].quad.x + l.glyphs[0].quad.width) << "the digits follow the icon";
    Ui().Refresh(true);
    const OverlayDrawList& list = canvas->DrawList();
    // Outlines (4 per digit), then the icon from the sprite atlas, then the digits.
    ASSERT_EQ(list.commands.size(), 3u);
    EXPECT_EQ(list.commands[0].texture, &Font::Default().Atlas());
    // Three digits, four outline copies of each and six indices per quad make 72. The space and
    // the icon add no outline quads.
    EXPECT_EQ(list.commands[0].indexCount, 3u * 4 * 6);
    EXPECT_EQ(list.commands[1].texture, &SpriteAtlas::Texture());
    EXPECT_EQ(list.commands[2].indexCount, 3u * 6);
}

}  // namespace

namespace {

TEST_F(TextTest, GlyphAtlasStartsOverWhenFullAndTextStaysValid) {
    Font& font = Font::Default();
    std::uint64_t gen = font.Generation();
    Text* t = Label("关卡胜利新皮肤通过房间", {4000, 600});
    // Each size is expected to add its own glyph images, which fills the atlas until it starts
    // over and the generation changes. The limit ends the loop after 49 sizes, 60 to 396, if that
    // never happens.
    for (float size = 60; font.Generation() == gen && size < 400; size += 7) {
        t->fontSize = size;
        t->GetLayout();
    }
    ASSERT_GT(font.Generation(), gen) << "the atlas never filled up";
    // Laid out again with the current atlas: every glyph's texels hold ink.
    Ui().Refresh(true);
    const TextLayout& l = t->GetLayout();
    const OverlayTexture& atlas = font.Atlas();
    for (auto& g : l.glyphs) {
        int x0 = int(g.uvMin.x * atlas.width), x1 = int(g.uvMax.x * atlas.width);
        int y0 = int(g.uvMin.y * atlas.height), y1 = int(g.uvMax.y * atlas.height);
        // Counts the texels that are more than half opaque. Coordinates kept from before the atlas
        // started over could point at empty space and fall short of 20.
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += atlas.rgba[(std::size_t(y) * atlas.width + x) * 4 + 3] > 128;
        EXPECT_GT(ink, 20) << unsigned(g.codepoint);
    }
}

}  // namespace
