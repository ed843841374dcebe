/*
 * Rescales one material value to suit the screen height. Start reads the authored value once and
 * later steps compute from that stored number, so repeating the correction in Update never
 * compounds it. The maths sits in a const method that touches no material.
 */
#include "game/growth/girl_size_screen_outline.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/ui/canvas.h"

namespace game {

ENGINE_REGISTER_COMPONENT(GirlSizeScreenOutline);

namespace {
constexpr const char* BLEND_MIN = "_BlendMin";
}

void GirlSizeScreenOutline::Reflect(engine::Fields& f) {
    f("_skinnedMeshRenderer", _skinnedMeshRenderer)("_coefOffset", _coefOffset)("_coefOffsetWidth", _coefOffsetWidth)(
        "_coefOffsetDown", _coefOffsetDown)("_canvas", _canvas);
}

float GirlSizeScreenOutline::BlendMinFor(int width, int height, float defaultSlice) const {
    if (height == DEFAULT_SREEN_HEIGHT || height <= 0) return defaultSlice;
    // Taller screens take _coefOffset from 1242 pixels of width up and _coefOffsetWidth below
    // that; shorter ones take _coefOffsetDown whatever the width.
    const float c = height < DEFAULT_SREEN_HEIGHT ? _coefOffsetDown
                                                  : (width > DEFAULT_SREEN_WEIGHT - 1 ? _coefOffset : _coefOffsetWidth);
    const auto h = static_cast<float>(height);
    const auto reference = static_cast<float>(DEFAULT_SREEN_HEIGHT);
    // At 1242 × 2688 with a coefficient of 0.1 and a slice of 0.5: -480 / 4896 is -0.098, less
    // 0.082 gives -0.18, so the result is about 0.41.
    return defaultSlice + ((reference - h) / (h + reference) - c * reference / h) * defaultSlice;
}

void GirlSizeScreenOutline::Start() {
    if (_skinnedMeshRenderer)
        if (auto material = _skinnedMeshRenderer->GetMaterial()) _defaultSlice = material->GetFloat(BLEND_MIN);
    Apply();
}

void GirlSizeScreenOutline::Update() { Apply(); }

void GirlSizeScreenOutline::Apply() {
    const engine::World& world = engine::World::Get();
    if (world.ScreenHeight() == DEFAULT_SREEN_HEIGHT || !_skinnedMeshRenderer) return;
    if (auto material = _skinnedMeshRenderer->GetMaterial())
        material->SetFloat(BLEND_MIN, BlendMinFor(world.ScreenWidth(), world.ScreenHeight(), _defaultSlice));
}

}  // namespace game
