#pragma once
// Fits the size-outline effect of a model to the screen's aspect: the material's "_BlendMin" was
// authored for a 1242 × 2208 screen and is corrected for any other height.
#include "engine/core/component.h"

namespace engine {
class Canvas;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

class GirlSizeScreenOutline : public engine::Component {
public:
    static constexpr int DEFAULT_SREEN_HEIGHT = 2208;
    static constexpr int DEFAULT_SREEN_WEIGHT = 1242;

    void Reflect(engine::Fields& f) override;

    // The corrected "_BlendMin" for a screen of width × height pixels and the authored value.
    float BlendMinFor(int width, int height, float defaultSlice) const;

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();

    engine::Ref<engine::SkinnedMeshRenderer> _skinnedMeshRenderer;
    float _coefOffset = 0;
    float _coefOffsetWidth = 0;
    float _coefOffsetDown = 0;
    engine::Ref<engine::Canvas> _canvas;
    float _defaultSlice = 0;
};

}  // namespace game
