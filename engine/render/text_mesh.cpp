/*
 * Lays text out as a mesh of one quad per visible glyph, textured from the default font's atlas.
 * PrepareDraw calls Layout before drawing, which returns at once unless the text, its style or the
 * atlas version differs from the last build. Glyphs are measured in pixels at a fixed raster size
 * and scaled to the font size as the quads are written. The same Mesh object is refilled each time
 * and marked as changed.
 */
#include "engine/render/text_mesh.h"

#include "engine/content/registry.h"
#include "engine/render/font.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(TextMesh);

namespace {
constexpr float RasterSize = 48;  // glyph pixels the atlas is rendered at
}

// The mesh exists from the start, so WorldBounds and Layout can use it without a null check. Each
// text gets a material of its own, because Layout sets the atlas texture on it.
TextMesh::TextMesh() : mesh_(std::make_shared<Mesh>()) {
    castShadows = false;
    receiveShadows = false;
    auto m = Material::Create(ShaderType::Unlit);
    m->transparent = true;
    m->SetName("TextMesh");
    SetSharedMaterial(m);
}

void TextMesh::Reflect(Fields& f) {
    f("text", text_)("fontSize", fontSize)("color", color)("alignment", alignment);
}

Bounds TextMesh::WorldBounds() const {
    // Before the first layout, a box of one line around the origin.
    Bounds local = mesh_->positions.empty()
                       ? Bounds{{0, 0, 0}, Vec3{fontSize * 0.05f * std::max<float>(1, text_.size()), fontSize * 0.05f, 0.01f}}
                       : mesh_->GetBounds();
    return local.Transformed(DrawMatrix());
}

void TextMesh::PrepareDraw() { Layout(); }

const Mesh& TextMesh::Layout() {
    Font& font = Font::Default();
    std::uint64_t atlas = font.Loaded() ? font.Atlas().version : 0;
    // The atlas version belongs to the key because the texture coordinates point into the atlas
    // and must be rebuilt when it changes.
    if (text_ == builtText_ && fontSize == builtSize_ && color == builtColor_ && alignment == builtAlignment_ &&
        atlas == builtAtlas_)
        return *mesh_;
    Mesh& m = *mesh_;
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.colors.clear();
    m.indices.clear();
    if (font.Loaded()) {
        // A line is a tenth of the font size high in local units: size 10 gives lines one unit
        // apart.
        float scale = fontSize * 0.1f / font.LineHeight(RasterSize);
        std::u32string text = DecodeUtf8(text_);
        std::vector<std::u32string_view> lines;
        std::size_t start = 0;
        // Runs one step past the end so that the last line is closed as well. "a\nb" yields "a" at
        // i = 1 and "b" at i = 3; empty text yields one empty line.
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == U'\n') {
                lines.emplace_back(text.data() + start, i - start);
                start = i + 1;
            }
        float lineHeight = font.LineHeight(RasterSize);
        float ascent = font.Ascent(RasterSize), descent = font.Descent(RasterSize);
        // The block is centred vertically on the origin.
        float top = (lineHeight * static_cast<float>(lines.size() - 1) + ascent - descent) * 0.5f;
        // With line height 48, ascent 36 and descent -12, two lines give a top of 48, baselines at
        // 12 and -36 and a bottom of -48.
        float baseline = top - ascent;
        for (auto line : lines) {
            float width = font.MeasureLine(line, RasterSize);
            float pen = alignment == TextAlignment::Left ? 0 : alignment == TextAlignment::Center ? -width * 0.5f : -width;
            for (std::size_t i = 0; i < line.size(); ++i) {
                char32_t cp = line[i];
                GlyphQuad g = font.Glyph(cp, RasterSize);
                // Glyphs without an area, such as a space, add no quad but still advance the pen
                // below.
                if (g.x1 > g.x0 && g.y1 > g.y0) {
                    auto base = static_cast<std::uint32_t>(m.positions.size());
                    float x0 = (pen + g.x0) * scale, x1 = (pen + g.x1) * scale;
                    float y0 = (baseline + g.y0) * scale, y1 = (baseline + g.y1) * scale;
                    m.positions.insert(m.positions.end(), {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
                    // v runs down the atlas while y runs up.
                    m.uvs.insert(m.uvs.end(), {{g.u0, g.v1}, {g.u0, g.v0}, {g.u1, g.v0}, {g.u1, g.v1}});
                    for (int k = 0; k < 4; ++k) {
                        m.normals.push_back({0, 0, -1});
                        m.colors.push_back(color);
                    }
                    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                }
                pen += g.advance + (i + 1 < line.size() ? font.Kerning(cp, line[i + 1], RasterSize) : 0.0f);
            }
            baseline -= lineHeight;
        }
        // The atlas may have grown while the glyphs were laid out.
        atlas = font.Atlas().version;
        // The deleter does nothing because the font owns the atlas; this pointer does not keep it
        // alive. SharedMaterial is used so that no clone is made.
        if (auto mat = SharedMaterial())
            mat->SetTextureImage("_MainTex", std::shared_ptr<const OverlayTexture>(&font.Atlas(), [](const OverlayTexture*) {}));
    }
    m.RecalculateBounds();
    m.MarkChanged();
    builtText_ = text_;
    builtSize_ = fontSize;
    builtColor_ = color;
    builtAlignment_ = alignment;
    // The version read after the glyphs were added is stored; the earlier one would make the next
    // call lay the text out again.
    builtAtlas_ = atlas;
    return m;
}

}  // namespace engine
