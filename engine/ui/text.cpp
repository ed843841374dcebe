/*
 * Turns a marked-up UTF-8 string into placed glyph and sprite quads and draws them. Parse decodes
 * the string into one item per character or sprite tag, Build measures the items, breaks them into
 * lines and aligns the block, and Populate emits the quads. Layout stands between them as a cache:
 * it calls Build again only when an input to the layout or the font atlas generation differs from
 * the stored key. Colours and outline are applied in Populate, so changing them costs no new
 * layout.
 */
#include "engine/ui/text.h"

#include <set>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Text);

namespace {

struct Item {
    char32_t cp = 0;
    SpritePtr sprite;
    bool missingSprite = false;
};

// "<sprite name="coin">", "<sprite name=coin>" or "<sprite="coin">"; anything else is plain text.
bool ParseSpriteTag(std::string_view s, std::size_t at, std::size_t& end, std::string& name) {
    static constexpr std::string_view open = "<sprite";
    // Needs at <= s.size(), since compare throws beyond the end; ScanMarkup passes an index inside
    // the text.
    if (s.compare(at, open.size(), open) != 0) return false;
    std::size_t close = s.find('>', at);
    if (close == std::string_view::npos) return false;
    // For <sprite name="coin"> the body is ' name="coin"', which splits at '=' into the key 'name'
    // and the value '"coin"', and the quotes are then stripped.
    std::string_view body = s.substr(at + open.size(), close - at - open.size());
    std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = body.substr(0, eq);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    // An empty key is the short form <sprite="coin">. Any other key makes the whole tag ordinary
    // text.
    if (!key.empty() && key != "name") return false;
    std::string_view v = body.substr(eq + 1);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (v.empty()) return false;
    name = std::string(v);
    // Both outputs are written only on success, so a rejected tag leaves the caller's values
    // alone.
    end = close + 1;
    return true;
}

template <class F>
void ScanMarkup(const std::string& text, F&& onSprite, std::string& plainOut, std::vector<std::size_t>& spriteAt) {
    // Plain text with one U+FFFC per sprite tag; spriteAt lists the sprite slots in order.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end;
        std::string name;
        if (text[i] == '<' && ParseSpriteTag(text, i, end, name)) {
            onSprite(name);
            plainOut += "\xEF\xBF\xBC";
            spriteAt.push_back(plainOut.size());
            i = end;
        } else {
            // Copying byte by byte keeps multi-byte UTF-8 sequences intact, because '<' is ASCII
            // and cannot occur inside one.
            plainOut += text[i++];
        }
    }
}

// Produces the items that Build lays out. Tags are replaced by placeholders before decoding, so
// names and placeholders are matched up again by order.
std::vector<Item> Parse(const std::string& text, bool upper) {
    std::vector<std::string> names;
    std::string plain;
    std::vector<std::size_t> slots;
    ScanMarkup(text, [&](const std::string& n) { names.push_back(n); }, plain, slots);
    std::vector<Item> items;
    std::size_t next = 0;
    for (char32_t cp : DecodeUtf8(plain)) {
        Item it;
        if (cp == 0xFFFC && next < names.size()) {
            it.sprite = SpriteLibrary::Named(names[next]);
            if (!it.sprite) {
                // The text is parsed again at each build, so the set limits the log to one warning
                // per unknown name.
                static std::set<std::string> warned;
                if (warned.insert(names[next]).second)
                    Log::Warning("text: unknown inline sprite \"" + names[next] + "\" is drawn as a box");
                it.missingSprite = true;
            }
            ++next;
        } else {
            // Covers ASCII and the Latin-1 letters, whose capitals lie 32 below: 0xE9 (é) becomes
            // 0xC9 (É). 0xF7 is the division sign and has no capital; 0xDF and 0xFF lie outside
            // the range and stay as they are.
            if (upper && ((cp >= U'a' && cp <= U'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))) cp -= 32;
            it.cp = cp;
        }
        items.push_back(std::move(it));
    }
    return items;
}

bool IsSpace(const Item& it) { return !it.sprite && !it.missingSprite && (it.cp == U' ' || it.cp == U'\t'); }
// Characters in these ranges allow a line break on either side without a space, for example
// U+4E2D. The last range covers the supplementary ideographic planes.
bool IsWide(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}
// Punctuation that stays on the line of the character before it.
bool ClosesLine(char32_t cp) {
    static const std::u32string closing = U"!,.:;?)]}%。，、！？：；）」』】》";
    return closing.find(cp) != std::u32string::npos;
}

}  // namespace

void Text::Reflect(Fields& f) {
    Graphic::Reflect(f);
    f("text", text)("fontSize", fontSize)("alignment", alignment)("wrapping", wrapping)("lineSpacing", lineSpacing)(
        "upperCase", upperCase)("outlineWidth", outlineWidth)("outlineColor", outlineColor);
    // Only loading reports unknown names; writing the fields out skips the check.
    if (f.Reading())
        for (auto& name : MissingSprites(text))
            f.Context()->ErrorAt(f.Context()->JsonPath() + "/text", "unknown inline sprite \"" + name + "\"");
}

std::vector<std::string> Text::MissingSprites(const std::string& markup) {
    std::vector<std::string> missing;
    std::string plain;
    std::vector<std::size_t> slots;
    // Uses the same scanner as the layout, so a malformed tag counts as text here too. A name used
    // twice in the markup is listed twice.
    ScanMarkup(markup, [&](const std::string& n) { if (!SpriteLibrary::Named(n)) missing.push_back(n); }, plain, slots);
    return missing;
}

const TextLayout& Text::GetLayout() {
    Canvas* c = GetRectTransform().RootCanvas();
    return Layout(c ? c->ScaleFactor() : 1.0f, GetRectTransform().GetRect());
}

Vec2 Text::PreferredSize() {
    Canvas* c = GetRectTransform().RootCanvas();
    TextLayout l;
    // A maxWidth of -1 turns wrapping off, but newlines in the text still start new lines. The
    // result goes into a local layout, which leaves the cached one untouched.
    Build(c ? c->ScaleFactor() : 1.0f, GetRectTransform().GetRect(), -1, l);
    return l.size;
}

const TextLayout& Text::Layout(float pixelScale, const Rect& rect) {
    Font& font = Font::Default();
    // The font generation belongs to the key because the stored glyphs hold atlas coordinates,
    // which go stale when the atlas starts over.
    if (built_ && key_.text == text && key_.fontSize == fontSize && key_.lineSpacing == lineSpacing &&
        key_.pixelScale == pixelScale && key_.rect == rect && key_.alignment == alignment &&
        key_.wrapping == wrapping && key_.upperCase == upperCase && key_.fontGeneration == font.Generation())
        return layout_;
    Key k{text, fontSize, lineSpacing, pixelScale, rect, alignment, wrapping, upperCase, font.Generation()};
    Build(pixelScale, rect, wrapping ? rect.width : -1, layout_);
    // Rasterising may have started the atlas over; then build once more with fresh glyphs.
    if (font.Generation() != k.fontGeneration) {
        // The key keeps the generation seen before this second build. If the atlas starts over yet
        // again, the next call finds a mismatch and rebuilds.
        k.fontGeneration = font.Generation();
        Build(pixelScale, rect, wrapping ? rect.width : -1, layout_);
    }
    key_ = std::move(k);
    built_ = true;
    return layout_;
}

void Text::Build(float pixelScale, const Rect& r, float maxWidth, TextLayout& out) {
    out = {};
    Font& font = Font::Default();
    std::vector<Item> items = Parse(text, upperCase);
    // Glyphs are rasterised at a whole pixel size of at least 1: fontSize 40 at pixelScale 1.5
    // gives 60. Metrics come back in pixels, and k turns them into local units.
    float px = std::max(1.0f, std::round(std::max(fontSize, 0.0f) * pixelScale));
    float k = 1.0f / std::max(pixelScale, 1e-6f);  // pixels to local units
    float ascent = font.Ascent(px) * k, descent = font.Descent(px) * k;
    float lineH = font.LineHeight(px) * k * lineSpacing;
    std::size_t n = items.size();

    std::vector<GlyphQuad> q(n);
    // Advances run parallel to the items. A newline keeps 0 and so adds no width.
    std::vector<float> adv(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (items[i].cp == U'\n') continue;
        if (items[i].sprite) {
            // The sprite stands 0.95 of the font size high and dips 0.12 below the baseline, with
            // a margin of 0.04 on both sides. At 100 px it spans -12 to 83, and its advance is its
            // width plus 8. The texture coordinates stay 0 because Populate looks up the region.
            float h = 0.95f * px, w = h * items[i].sprite->Aspect();
            q[i] = {0.04f * px, -0.12f * px, 0.04f * px + w, -0.12f * px + h, 0, 0, 0, 0, w + 0.08f * px};
        } else if (items[i].missingSprite) {
            q[i] = font.ReplacementBox(px);
        } else {
            q[i] = font.Glyph(items[i].cp, px);
        }
        adv[i] = q[i].advance * k;
    }
    // Kerned pairs: the space after a character depends on the one that follows it.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (!items[i].sprite && !items[i + 1].sprite && !items[i].missingSprite && !items[i + 1].missingSprite &&
            items[i].cp != U'\n' && items[i + 1].cp != U'\n')
            adv[i] += font.Kerning(items[i].cp, items[i + 1].cp, px) * k;

    // Tells whether a wrapped line may begin at item i. Closing punctuation is ruled out first,
    // since full-width marks would otherwise pass the IsWide test.
    auto breakBefore = [&](std::size_t i) {
        if (i == 0) return false;
        const Item& a = items[i - 1];
        const Item& b = items[i];
        if (ClosesLine(b.cp) && !b.sprite) return false;
        return IsSpace(a) || IsWide(b.cp) || IsWide(a.cp);
    };
    struct Span {
        std::size_t first, end;
    };
    std::vector<Span> spans;
    // Spans are half-open, and a lastOpp not greater than start means that the current line has no
    // break opportunity yet.
    std::size_t start = 0, lastOpp = 0;
    float pen = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (items[i].cp == U'\n' && !items[i].sprite) {
            spans.push_back({start, i});
            start = i + 1, pen = 0, lastOpp = 0;
            continue;
        }
        if (i > start && breakBefore(i)) lastOpp = i;
        // Spaces do not trigger a wrap, so they may hang past the edge. Requiring i > start leaves
        // at least one item on a line, however narrow the rectangle, and the small tolerance
        // absorbs rounding in the sum.
        if (maxWidth >= 0 && i > start && !IsSpace(items[i]) && pen + adv[i] > maxWidth + 1e-3f) {
            // Without an opportunity the word itself is split at i. With advances of 10 and
            // maxWidth 45, "ab cde" overflows at 'd' (40 + 10); lastOpp is 3, so the first span is
            // 0 to 3 and 'c' moves down.
            std::size_t brk = lastOpp > start ? lastOpp : i;
            spans.push_back({start, brk});
            // Spaces skipped here belong to neither span and get no glyph.
            start = brk;
            while (start < i && IsSpace(items[start])) ++start;
            pen = 0, lastOpp = 0;
            // Items between the break and i already belong to the new line, so their width and
            // break opportunities are counted afresh.
            for (std::size_t j = start; j < i; ++j) {
                pen += adv[j];
                if (j > start && breakBefore(j)) lastOpp = j;
            }
        }
        pen += adv[i];
    }
    // The last line is added even when empty, so empty text still has one line and the height of
    // one.
    spans.push_back({start, n});

    // Relies on the anchors being declared row by row, left to right: MiddleRight is 5, giving
    // column 2 and row 1.
    int col = int(alignment) % 3, row = int(alignment) / 3;
    // With ascent 30, descent -10 and a line height of 50, three lines take 40 + 100 = 140.
    float blockH = (ascent - descent) + lineH * float(spans.size() - 1);
    // Local y grows upwards. For the middle row, a height of 100 and a block of 40 put the top at
    // 70, so the block fills 30 to 70.
    float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + blockH) * 0.5f : r.y + blockH;
    float baseline = top - ascent;
    float widest = 0;
    for (const Span& s : spans) {
        // Trailing spaces do not count towards width or alignment, though the loop below still
        // emits them as glyphs.
        std::size_t end = s.end;
        while (end > s.first && IsSpace(items[end - 1])) --end;
        float w = 0;
        for (std::size_t i = s.first; i < end; ++i) w += adv[i];
        widest = std::max(widest, w);
        float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
        TextLayout::Line line{w, int(out.glyphs.size()), 0};
        for (std::size_t i = s.first; i < s.end; ++i) {
            if (items[i].cp == U'\n' && !items[i].sprite) continue;
            const GlyphQuad& g = q[i];
            TextLayout::Glyph glyph;
            glyph.quad = {x + g.x0 * k, baseline + g.y0 * k, (g.x1 - g.x0) * k, (g.y1 - g.y0) * k};
            glyph.uvMin = {g.u0, g.v0};
            glyph.uvMax = {g.u1, g.v1};
            glyph.sprite = items[i].sprite;
            glyph.codepoint = items[i].cp;
            glyph.advance = adv[i];
            out.glyphs.push_back(std::move(glyph));
            ++line.count;
            x += adv[i];
        }
        out.lines.push_back(line);
        baseline -= lineH;
    }
    out.size = {widest, blockH};
}

void Text::Populate(UiMesh& mesh, const UiDrawContext& ctx) {
    const TextLayout& l = Layout(ctx.pixelScale, GetRectTransform().LaidOutRect());
    const OverlayTexture* atlas = &Font::Default().Atlas();
    const OverlayTexture* sprites = &SpriteAtlas::Texture();
    Color c = DrawColor(ctx.alpha);
    float o = outlineWidth;
    // The outline is four copies of the glyph shifted along the diagonals. They are drawn for the
    // whole text before the fill, so an outline cannot cover a neighbouring letter.
    if (o > 0) {
        // Multiplying by the text's alpha makes the outline fade along with it.
        Color oc{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * c.a};
        for (const auto& g : l.glyphs) {
            if (g.sprite || g.quad.width <= 0) continue;
            for (Vec2 d : {Vec2{-o, -o}, Vec2{o, -o}, Vec2{-o, o}, Vec2{o, o}})
                mesh.Quad(atlas, {g.quad.x + d.x, g.quad.y + d.y, g.quad.width, g.quad.height}, g.uvMin, g.uvMax, oc);
        }
    }
    // The lengths of the first two columns are the axis scales, so a sprite is requested at its
    // size on screen: 30 units at scale 2 ask for 60 pixels.
    const Mat4& m = *ctx.localToScreen;
    for (const auto& g : l.glyphs) {
        if (g.quad.width <= 0 || g.quad.height <= 0) continue;
        if (g.sprite) {
            // Inline sprites keep their own colours; only the text's alpha applies.
            auto region = SpriteAtlas::Get(g.sprite, glm::length(Vec2(m[0])) * g.quad.width,
                                           glm::length(Vec2(m[1])) * g.quad.height);
            mesh.Quad(sprites, g.quad, region.uvMin, region.uvMax, {1, 1, 1, c.a});
        } else {
            mesh.Quad(atlas, g.quad, g.uvMin, g.uvMax, c);
        }
    }
}

}  // namespace engine
