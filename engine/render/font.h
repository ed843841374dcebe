#pragma once
// Text rasterisation shared by the interface and 3D text: the Latin font shipped under assets/fonts
// (else the system's sans-serif) with the system's Chinese font as fallback (both found with
// fontconfig, the fallback when a character the first lacks is first asked for), glyphs rendered on
// demand into one atlas, pairs kerned as the font says. A glyph
// neither font has is drawn as a replacement box.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/overlay.h"

namespace engine {

std::u32string DecodeUtf8(std::string_view text);  // invalid bytes become U+FFFD

struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels, y up, relative to the pen on the baseline
    float u0, v0, u1, v1;  // in the atlas
    float advance;         // pen movement
};

// Rows of rectangles packed into a square image (glyph and sprite atlases).
class AtlasShelves {
public:
    explicit AtlasShelves(int size) : size_(size) {}
    // Top-left corner of a free w x h area, or false when the atlas is full.
    bool Place(int w, int h, int& x, int& y);
    void Reset() { shelfY_ = 0, shelfH_ = 0, penX_ = 0; }
    void Reset(int size) { size_ = size, Reset(); }
    int Size() const { return size_; }

private:
    int size_;
    int shelfY_ = 0, shelfH_ = 0, penX_ = 0;
};

class Font {
public:
    static Font& Default();
    bool Loaded() const;
    const OverlayTexture& Atlas() const;
    // Bumped when the atlas was full and started over: quads taken before are no longer valid.
    std::uint64_t Generation() const;
    float Ascent(float pixelSize) const;
    float Descent(float pixelSize) const;  // negative
    float LineHeight(float pixelSize) const;
    bool HasGlyph(char32_t codepoint) const;
    float Advance(char32_t codepoint, float pixelSize);
    // The space to add between two neighbouring characters (negative for "AV", "To"); 0 across fonts.
    float Kerning(char32_t left, char32_t right, float pixelSize);
    // Rasterises the glyph into the atlas when needed.
    GlyphQuad Glyph(char32_t codepoint, float pixelSize);
    // The replacement box drawn for glyphs that no font has.
    GlyphQuad ReplacementBox(float pixelSize);
    float MeasureLine(std::u32string_view text, float pixelSize);  // kerned
    // The files in use (empty when none could be read).
    std::string LatinFile() const;
    std::string ChineseFile() const;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

private:
    Font();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
