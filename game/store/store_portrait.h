#pragma once
// The pictures of the skins in the store's cells (and of gifts): her figure in the skin's outfit,
// drawn once per skin on the CPU from the very meshes and materials she wears in the run, then
// kept for the rest of the process. The same picture comes out with or without a window; a world
// that draws no interface (a headless game run) gets one blank picture of the same size.
//
//   image.texture = StorePortraits::Of(item->GetPlayerConfig());
//   while (!(picture = StorePortraits::OfThisFrame(config))) co_await engine::NextFrame{};  // a screen of them
#include <memory>

#include "engine/render/overlay.h"
#include "game/player/player_settings.h"

namespace game::StorePortraits {

inline constexpr int Width = 240;
inline constexpr int Height = 320;

// Her whole figure from the front, a little turned, in the skin's materials; as a gift (`asGift`)
// the same outfit all in the gift materials. Null for a null config.
std::shared_ptr<const engine::OverlayTexture> Of(const std::shared_ptr<const PlayerConfig>& config, bool asGift = false);
// The same, but at most one new picture is drawn per frame (a dozen at once would stall the frame
// the store opens in): null when this frame has drawn one already; kept ones come at once.
std::shared_ptr<const engine::OverlayTexture> OfThisFrame(const std::shared_ptr<const PlayerConfig>& config,
                                                          bool asGift = false);
// Draws a picture afresh (what Of keeps); for benchmarks.
std::shared_ptr<engine::OverlayTexture> Render(const PlayerConfig& config, bool asGift);

}  // namespace game::StorePortraits
