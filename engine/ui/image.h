#pragma once
// A sprite, a picture made at run time (or a plain colour) filling the element's rectangle, optionally keeping the sprite's
// proportions, or partly filled (bars, radial timers).
#include "engine/content/enum.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

ENGINE_ENUM(ImageType, Simple, Filled)
ENGINE_ENUM(FillMethod, Horizontal, Vertical, Radial360)

class Image : public Graphic {
public:
    // "sprite", "color", "raycastTarget", "preserveAspect", "imageType" ("type" names the component),
    // "fillMethod", "fillAmount", "fillOrigin", "fillClockwise"
    void Reflect(Fields& f) override;

    SpritePtr sprite;
    // A picture made at run time (a rendered portrait); drawn instead of the sprite while set.
    std::shared_ptr<const OverlayTexture> texture;
    bool preserveAspect = false;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;  // 0..1
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true;

    // Sets the sprite by library name; false (sprite unchanged) when the name is unknown.
    bool SetSprite(const std::string& name);
    // The rectangle actually drawn (preserveAspect shrinks it to the sprite's proportions).
    Rect DrawnRect();
    Rect DrawnRect(const Rect& laidOut);
    void Populate(UiMesh& mesh, const UiDrawContext& ctx) override;

private:
    std::uint64_t regionGeneration_ = 0;
    const Sprite* regionSprite_ = nullptr;
    Vec2 regionSize_{-1, -1};
    SpriteAtlas::Region region_;
};

}  // namespace engine
