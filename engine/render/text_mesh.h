#pragma once
// Text drawn in the world (labels on props and floor tiles). The glyphs lie in the entity's xy
// plane, readable from a camera looking along +z; a line is fontSize / 10 units high.
#include <memory>
#include <string>

#include "engine/content/enum.h"
#include "engine/render/renderer.h"

namespace engine {

ENGINE_ENUM(TextAlignment, Left, Center, Right)

class TextMesh : public Renderer {
public:
    TextMesh();
    void Reflect(Fields& f) override;  // "text", "fontSize", "color", "alignment"

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    float fontSize = 10;
    Color color{1, 1, 1, 1};
    TextAlignment alignment = TextAlignment::Center;

    std::shared_ptr<const Mesh> DrawMesh() const override { return mesh_; }
    Bounds WorldBounds() const override;
    void PrepareDraw() override;
    // Lays the glyphs out now (the renderer does it before drawing).
    const Mesh& Layout();

private:
    std::string text_;
    std::shared_ptr<Mesh> mesh_;
    std::string builtText_;
    float builtSize_ = -1;
    Color builtColor_{};
    TextAlignment builtAlignment_ = TextAlignment::Center;
    std::uint64_t builtAtlas_ = 0;
};

}  // namespace engine
