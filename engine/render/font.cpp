/*
 * Decodes UTF-8, finds and maps font files, and rasterises glyphs on demand into one square atlas
 * whose quads are cached by character and whole pixel size. A lookup goes from Font::Glyph to
 * Impl::Make, which picks a face through FaceFor, renders the bitmap and has Store place it with
 * AtlasShelves. When the atlas is full, ClearAtlas wipes pixels, shelves and cached quads together
 * and bumps the generation, so callers holding quads must compare Generation and fetch them again.
 * Measuring text takes the same path, so it can fill or restart the atlas too.
 */
#include "engine/render/font.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "engine/content/assets.h"
#include "engine/core/log.h"

namespace engine {

// Each bad byte yields one U+FFFD and decoding resumes at the very next byte, so a valid character
// after a broken one survives. A text ending in E4 B8 gives two U+FFFD.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // Counts the continuation bytes: F0 to F4 take 3, E0 to EF take 2, C2 to DF take 1. Bytes
        // 80 to C1 cannot start a valid character. F5 and above also fall into the E0 case here,
        // which the next line undoes.
        int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        if (c >= 0xF5) extra = -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte: 5, 4 or 3 for 1, 2 or 3 extra bytes. E4 B8 AD
        // runs 0x4, 0x138, 0x4E2D.
        char32_t cp = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are as invalid as broken sequences.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Fills a row from left to right and opens a new one below the tallest rectangle so far when the
// width runs out: at pen 505 of 512 a width of 10 starts a new row. On failure x and y stay
// untouched, though the current row may already be closed.
bool AtlasShelves::Place(int w, int h, int& x, int& y) {
    if (w > size_ || h > size_) return false;
    if (penX_ + w > size_) {
        shelfY_ += shelfH_;
        shelfH_ = 0;
        penX_ = 0;
    }
    if (shelfY_ + h > size_) return false;
    x = penX_;
    y = shelfY_;
    penX_ += w;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

namespace {
// The Latin face ships with the game (the same look and text widths on every system); Chinese comes
// from the system's fonts, found by fontconfig (a font with Chinese glyphs is many megabytes).
constexpr const char* ShippedLatin = "fonts/DejaVuSans.ttf";
// Tried only when the fontconfig search finds no face or the found one cannot be loaded.
constexpr const char* KnownChinese = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
// The atlas starts small (a few panels' text fits in it) and doubles when full, up to the largest.
constexpr int FirstAtlasSize = 512, AtlasSize = 1024;
// Transparent pixels on each side of a glyph, so that blended samples at its edge do not pick up a
// neighbour.
constexpr int Padding = 1;

struct FontFile {
    std::string path;
    int index = 0;  // face inside a collection
};

// The system's best sans-serif face for `lang` that has every character of `sample` and that the
// rasteriser reads (TrueType or OpenType).
std::optional<FontFile> SystemFont(const char* lang, std::u32string_view sample) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcCharSet* wanted = FcCharSetCreate();
    for (char32_t c : sample) FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // Both substitutions must run before the sort; they complete the pattern with the configured
    // rules and defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    std::optional<FontFile> found;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        FcCharSet* has = nullptr;
        int index = 0;
        // The sort only ranks by closeness, so a font may come early and still lack characters;
        // coverage is checked for each candidate until one fits.
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetIsSubset(wanted, has))
            continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        // Copied because the string belongs to the font set, which is destroyed before returning.
        std::string path = reinterpret_cast<const char*>(file);
        std::string ext = path.size() > 4 ? path.substr(path.size() - 4) : "";
        for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") found = FontFile{path, index};
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcCharSetDestroy(wanted);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// A font file mapped read-only: only the tables and glyphs used are paged in, and the pages stay the
// system's (a Chinese font is megabytes, of which a few panels touch little).
struct Face {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    stbtt_fontinfo info{};
    bool loaded = false;
    std::string path;

    Face() = default;
    // A copy would unmap the same memory twice, and info keeps pointing into the mapping.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    ~Face() { Unmap(); }

    // Leaves the face either fully loaded or unmapped, and sets path only on success. The previous
    // mapping goes first, so a failed load does not keep the old font.
    bool Load(const FontFile& file) {
        Unmap();
        int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st{};
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) data = static_cast<const unsigned char*>(p), size = std::size_t(st.st_size);
        }
        // The mapping stays valid after its descriptor is closed.
        close(fd);
        if (!data) return false;
        // Negative when the file has no face with this index.
        int offset = stbtt_GetFontOffsetForIndex(data, file.index);
        loaded = offset >= 0 && stbtt_InitFont(&info, data, offset) != 0;
        if (loaded) path = file.path;
        else Unmap();
        return loaded;
    }
    void Unmap() {
        if (data) munmap(const_cast<unsigned char*>(data), size);
        data = nullptr, size = 0, loaded = false;
    }
    // Index 0 is the font's missing glyph, so an unloaded face looks like one that lacks every
    // character and FaceFor moves on.
    int GlyphIndex(char32_t cp) const { return loaded ? stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) : 0; }
    // Needs a loaded face, since it reads the font's tables through info.
    float Scale(float px) const { return stbtt_ScaleForMappingEmToPixels(&info, px); }
};

// Whole sizes from 1 to 256 bound the number of cached variants and the bitmap size: 15.4 becomes
// 15 and 300 becomes 256.
int RasterSize(float pixelSize) { return std::clamp(static_cast<int>(std::lround(pixelSize)), 1, 256); }
}  // namespace

struct Font::Impl {
    Face latin;
    // Found and mapped when a character the Latin face lacks is first asked for: the fontconfig
    // search costs milliseconds that text without Chinese never needs.
    mutable Face chinese;
    mutable bool chineseTried = false;
    OverlayTexture atlas;
    AtlasShelves shelves{FirstAtlasSize};
    std::uint64_t generation = 0;
    // Quads at their rasterised size. Every entry points into the current atlas, so this map must
    // be emptied whenever the atlas is.
    std::unordered_map<std::uint64_t, GlyphQuad> glyphs;

    std::unordered_map<std::uint64_t, float> kerning, chineseKerning;  // font units, by glyph pair

    Impl() {
        if (!latin.Load({Assets::FullPath(ShippedLatin), 0})) {
            auto system = SystemFont("en", U"AaZz09");
            if (!system || !latin.Load(*system)) Log::Error(std::string("font: cannot read ") + ShippedLatin +
                                                            " nor find a sans-serif font, text is drawn as boxes");
        }
        ClearAtlas(FirstAtlasSize);
    }

    const Face& Chinese() const {
        if (chineseTried) return chinese;
        // Set before the search, so a failed search is not repeated for each unknown character.
        chineseTried = true;
        auto file = SystemFont("zh-cn", U"中文关卡胜利");
        if (!(file && chinese.Load(*file)) && !chinese.Load({KnownChinese, 0}))
            Log::Error("font: no font with Chinese characters found (install one, e.g. fonts-droid-fallback), "
                       "Chinese text is drawn as boxes");
        return chinese;
    }

    // Invalidates every quad handed out so far. The version changes with any pixel change, the
    // generation only here, so a new glyph alone does not force callers to rebuild their quads.
    void ClearAtlas(int size) {
        atlas.width = atlas.height = size;
        atlas.rgba.assign(std::size_t(size) * size * 4, 255);
        for (std::size_t i = 3; i < atlas.rgba.size(); i += 4) atlas.rgba[i] = 0;  // white, transparent
        shelves.Reset(size);
        glyphs.clear();
        ++atlas.version;
        ++generation;
    }

    // The Latin face wins when both have the character. Asking for one it lacks may start the
    // Chinese font search, even from a const query such as HasGlyph.
    const Face* FaceFor(char32_t cp, int& index) const {
        if ((index = latin.GlyphIndex(cp)) != 0) return &latin;
        if ((index = Chinese().GlyphIndex(cp)) != 0) return &chinese;
        return nullptr;
    }

    const Face* Metrics() const { return latin.loaded ? &latin : Chinese().loaded ? &chinese : nullptr; }

    // Copies an alpha bitmap into the atlas; false when it is full even after starting over.
    bool Store(const unsigned char* alpha, int w, int h, GlyphQuad& q) {
        int x = 0, y = 0;
        // Full: start over, twice the size while it may grow.
        while (!shelves.Place(w + 2 * Padding, h + 2 * Padding, x, y)) {
            bool grows = atlas.width < AtlasSize;
            // Gives up only when the bitmap does not fit an empty atlas of the largest size.
            // Otherwise a full 512 atlas restarts at 1024, and a full 1024 one restarts at the
            // same size.
            if (!grows && shelves.Size() == AtlasSize && glyphs.empty()) return false;
            ClearAtlas(grows ? atlas.width * 2 : AtlasSize);
        }
        const int size = atlas.width;
        x += Padding;
        y += Padding;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) atlas.rgba[(std::size_t(y + r) * size + (x + c)) * 4 + 3] = alpha[r * w + c];
        // v0 is the bitmap's top row, while y0 is the quad's bottom edge, so v0 goes with y1.
        q.u0 = float(x) / size;
        q.v0 = float(y) / size;
        q.u1 = float(x + w) / size;
        q.v1 = float(y + h) / size;
        ++atlas.version;
        return true;
    }

    // Draws a hollow rectangle: at px 20 it is 10 wide and 14 high with a 1 pixel border, and the
    // advance is 10 + 2 * 1 = 12. The minimums keep it visible at tiny sizes.
    GlyphQuad Box(int px) {
        GlyphQuad q{};
        int w = std::max(2, px / 2), h = std::max(3, px * 7 / 10), t = std::max(1, px / 14);
        std::vector<unsigned char> a(std::size_t(w) * h, 0);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (r < t || r >= h - t || c < t || c >= w - t) a[r * w + c] = 255;
        float lead = px * 0.05f;
        q.x0 = lead;
        q.x1 = lead + w;
        q.y0 = 0;
        q.y1 = float(h);
        q.advance = w + 2 * lead;
        if (!Store(a.data(), w, h, q)) q.x1 = q.x0, q.y1 = q.y0;
        return q;
    }

    GlyphQuad Make(char32_t cp, int px) {
        int index = 0;
        const Face* face = FaceFor(cp, index);
        // Blanks no font has get a plain advance instead of a visible box.
        if (!face) return (cp == U' ' || cp == U'\t') ? Space(cp, px) : Box(px);
        float scale = face->Scale(float(px));
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&face->info, index, &adv, &lsb);
        GlyphQuad q{};
        q.advance = adv * scale;
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBox(&face->info, index, scale, scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        q.x0 = float(x0);
        q.x1 = float(x1);
        // The rasteriser's y runs down and the quad's runs up, so the edges swap and change sign:
        // a box from -10 to 3 becomes -3 to 10.
        q.y0 = float(-y1);
        q.y1 = float(-y0);
        // Glyphs without pixels, such as a space, keep their advance but take no atlas room.
        if (w <= 0 || h <= 0) {
            q.x1 = q.x0;
            q.y1 = q.y0;
            return q;
        }
        std::vector<unsigned char> a(std::size_t(w) * h);
        stbtt_MakeGlyphBitmap(&face->info, a.data(), w, h, w, scale, scale, index);
        // Without room the quad collapses to nothing, yet the advance stays and the text keeps its
        // layout.
        if (!Store(a.data(), w, h, q)) q.x1 = q.x0, q.y1 = q.y0;
        return q;
    }

    static GlyphQuad Space(char32_t cp, int px) {
        GlyphQuad q{};
        q.advance = px * (cp == U'\t' ? 1.2f : 0.3f);
        return q;
    }
};

Font& Font::Default() {
    static Font font;
    return font;
}

Font::Font() : impl_(new Impl) {}
Font::~Font() { delete impl_; }

bool Font::Loaded() const { return impl_->Metrics() != nullptr; }
const OverlayTexture& Font::Atlas() const { return impl_->atlas; }
std::uint64_t Font::Generation() const { return impl_->generation; }

float Font::Ascent(float pixelSize) const {
    const Face* f = impl_->Metrics();
    if (!f) return pixelSize * 0.8f;
    int a, d, g;
    stbtt_GetFontVMetrics(&f->info, &a, &d, &g);
    return a * f->Scale(pixelSize);
}

float Font::Descent(float pixelSize) const {
    const Face* f = impl_->Metrics();
    if (!f) return -pixelSize * 0.2f;
    int a, d, g;
    stbtt_GetFontVMetrics(&f->info, &a, &d, &g);
    return d * f->Scale(pixelSize);
}

float Font::LineHeight(float pixelSize) const {
    const Face* f = impl_->Metrics();
    if (!f) return pixelSize * 1.2f;
    int a, d, g;
    stbtt_GetFontVMetrics(&f->info, &a, &d, &g);
    // The descent is negative, so subtracting it adds its depth: 1500, -500 and a gap of 0 give
    // 2000 font units.
    return (a - d + g) * f->Scale(pixelSize);
}

bool Font::HasGlyph(char32_t codepoint) const {
    int index = 0;
    return impl_->FaceFor(codepoint, index) != nullptr;
}

float Font::Advance(char32_t codepoint, float pixelSize) {
    // Advances scale linearly, so they come from the rasterised size and are rescaled.
    int px = RasterSize(pixelSize);
    // At 10.4 the glyph is rasterised at 10 and its advance multiplied by 1.04; at 512 the 256
    // raster is doubled.
    return Glyph(codepoint, float(px)).advance * (pixelSize / float(px));
}

// The quad is measured at the rounded size, so a caller asking for 15.4 gets one for 15 and must
// scale it itself if it needs the exact size.
GlyphQuad Font::Glyph(char32_t codepoint, float pixelSize) {
    int px = RasterSize(pixelSize);
    // The size is at most 256 and fits the low 16 bits, so two characters never share a key.
    std::uint64_t key = (std::uint64_t(codepoint) << 16) | std::uint64_t(px);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    GlyphQuad q = impl_->Make(codepoint, px);
    impl_->glyphs[key] = q;  // after Make: a full atlas may have cleared the cache meanwhile
    return q;
}

GlyphQuad Font::ReplacementBox(float pixelSize) {
    // Private key outside the Unicode range, so it never collides with a real glyph.
    int px = RasterSize(pixelSize);
    std::uint64_t key = (std::uint64_t(0x110000) << 16) | std::uint64_t(px);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    GlyphQuad q = impl_->Box(px);
    impl_->glyphs[key] = q;
    return q;
}

float Font::Kerning(char32_t left, char32_t right, float pixelSize) {
    int a = 0, b = 0;
    const Face* fa = impl_->FaceFor(left, a);
    const Face* fb = impl_->FaceFor(right, b);
    if (!fa || fa != fb || (!fa->info.kern && !fa->info.gpos)) return 0;
    // Pairs of one face only: there is no kerning between two fonts.
    std::uint64_t key = (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
    // Glyph indices mean something only within their own face, hence one cache per face. Values
    // are kept in font units, so one entry serves all sizes.
    auto& cache = fa == &impl_->latin ? impl_->kerning : impl_->chineseKerning;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, float(stbtt_GetGlyphKernAdvance(&fa->info, a, b))).first;
    return it->second * fa->Scale(pixelSize);
}

// Adds an advance per character and a kerning per neighbouring pair: three characters take three
// advances and two kernings.
float Font::MeasureLine(std::u32string_view text, float pixelSize) {
    float w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        w += Advance(text[i], pixelSize);
        if (i + 1 < text.size()) w += Kerning(text[i], text[i + 1], pixelSize);
    }
    return w;
}

std::string Font::LatinFile() const { return impl_->latin.path; }
// Starts the font search if it has not run yet.
std::string Font::ChineseFile() const { return impl_->Chinese().path; }

}  // namespace engine
