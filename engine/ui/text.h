#pragma once
// UTF-8 text in the element's rectangle: Latin and Chinese glyphs from the default font, alignment,
// word wrapping (Chinese wraps between any two characters), an outline, upper case, and inline
// sprites written as <sprite name="coin">.
#include <string>
#include <vector>

#include "engine/content/enum.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

ENGINE_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
            LowerCenter, LowerRight)

struct TextLayout {
    struct Glyph {
        Rect quad;  // local units
        Vec2 uvMin, uvMax;
        SpritePtr sprite;  // inline sprite instead of a glyph
        char32_t codepoint = 0;
        float advance = 0;  // local units
    };
    struct Line {
        float width = 0;
        int first = 0, count = 0;  // glyphs of the line (spaces included)
    };
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    Vec2 size{0, 0};  // the block of lines, local units
};

class Text : public Graphic {
public:
    // "text", "fontSize", "alignment", "wrapping", "lineSpacing", "upperCase", "outlineWidth",
    // "outlineColor", "color", "raycastTarget"
    void Reflect(Fields& f) override;

    std::string text;
    float fontSize = 40;  // canvas units (roughly the height of a capital plus descender)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrapping = true;
    float lineSpacing = 1;
    bool upperCase = false;
    float outlineWidth = 0;  // canvas units
    Color outlineColor{0, 0, 0, 1};

    // Laid out for the current rectangle and screen (cached until something changes).
    const TextLayout& GetLayout();
    // Size of the text on one line without wrapping.
    Vec2 PreferredSize();
    void Populate(UiMesh& mesh, const UiDrawContext& ctx) override;

    // Names of the inline sprites in `markup` that the library lacks.
    static std::vector<std::string> MissingSprites(const std::string& markup);

private:
    const TextLayout& Layout(float pixelScale, const Rect& rect);
    void Build(float pixelScale, const Rect& rect, float maxWidth, TextLayout& out);
    struct Key {
        std::string text;
        float fontSize, lineSpacing, pixelScale;
        Rect rect;
        TextAnchor alignment;
        bool wrapping, upperCase;
        std::uint64_t fontGeneration;
    };
    Key key_{};
    bool built_ = false;
    TextLayout layout_;
};

}  // namespace engine
