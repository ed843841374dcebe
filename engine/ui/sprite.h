#pragma once
// Interface pictures: named procedural shapes from the sprite library (assets/ui/sprites.json).
// A sprite is a stack of layers (rounded rectangles, circles, rings, polygons, stars, strokes,
// hearts, gears), each with a colour, or cutting a hole into the layers below. Sprites are
// rasterised into the sprite atlas at the size they are drawn, so they stay sharp at any size;
// rounded rectangles keep their corner radius when stretched.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/fields.h"
#include "engine/content/record.h"
#include "engine/render/overlay.h"

namespace engine {

ENGINE_ENUM(SpriteShape, Rect, Circle, Polygon, Star, Lines, Heart, Gear)

// One layer, in sprite units (origin bottom-left of the sprite rectangle, y up).
struct SpriteLayer {
    SpriteShape shape = SpriteShape::Rect;
    Vec2 center{0, 0};
    Vec2 size{0, 0};        // Rect: full size; Heart: width and height
    float radius = 0;       // Rect: corner radius; Circle, Star, Gear: outer radius
    float inner = 0;        // Star: inner radius; Gear: tooth depth
    float thickness = 0;    // Lines: stroke width
    float outline = 0;      // > 0: only a band of this width along the edge (rings, frames)
    float rotation = 0;     // degrees, counter-clockwise about the centre
    int count = 5;          // Star: points; Gear: teeth
    std::vector<Vec2> points;  // Polygon: corners; Lines: a stroke through them
    Color color{1, 1, 1, 1};
    bool cut = false;       // removes coverage from the layers below instead of painting
    void Reflect(Fields& f);
};

class Sprite {
public:
    std::string name;
    Vec2 size{100, 100};  // the sprite rectangle (its aspect ratio)
    std::vector<SpriteLayer> layers;
    void Reflect(Fields& f);  // "name", "size", "layers"
    float Aspect() const { return size.y > 0 ? size.x / size.y : 1.0f; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

class SpriteLibrary : public Record {
public:
    static constexpr const char* Path = "ui/sprites.json";
    void Reflect(Fields& f) override;  // "sprites"
    SpritePtr Find(const std::string& name) const;
    const std::vector<SpritePtr>& All() const { return sprites_; }

    // The library of the current assets folder (null, with one logged error, when it is missing).
    static std::shared_ptr<const SpriteLibrary> Get();
    // A sprite by name from Get(); null when unknown.
    static SpritePtr Named(const std::string& name);

private:
    std::vector<SpritePtr> sprites_;
};

// Rasterises a sprite into a w x h RGBA image (row 0 at the top), straight alpha.
void RasterizeSprite(const Sprite& sprite, int w, int h, std::uint8_t* rgba, int strideBytes);

namespace SpriteAtlas {
struct Region {
    Vec2 uvMin{0, 0}, uvMax{0, 0};
};
const OverlayTexture& Texture();
// Bumped when the atlas was full and started over; regions taken before are invalid.
std::uint64_t Generation();
// The sprite rasterised at about w x h screen pixels (sizes are rounded up to a few steps).
Region Get(const SpritePtr& sprite, float w, float h);
// A white area for plain-coloured quads, so they batch with sprites.
Region White();
}  // namespace SpriteAtlas

// Sprites in content are their names; an unknown name is a content error.
template <>
struct FieldCodec<SpritePtr> {
    static void Read(const Json& j, SpritePtr& v, ReadContext& c);
    static void Write(const SpritePtr& v, Json& out) {
        if (v) detail::SetString(out, v->name);
        else detail::SetNull(out);
    }
};

}  // namespace engine
