/*
 * Registers the RectMask2D component with the engine's component registry.
 */
#include "engine/ui/rect_mask.h"

#include "engine/content/registry.h"

namespace engine {
ENGINE_REGISTER_COMPONENT(RectMask2D);
}  // namespace engine
