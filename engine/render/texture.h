#pragma once
// Images used by materials: PNG files under assets/ or the built-in "white", "checker", "stripes"
// and "grid". They share the CPU image type of the interface (OverlayTexture), uploaded on demand.
#include <memory>
#include <string>

#include "engine/render/overlay.h"

namespace engine::Textures {
// Cached by name; null with `error` set when the file is missing or not a readable image.
std::shared_ptr<const OverlayTexture> Get(const std::string& name, std::string* error = nullptr);
bool IsBuiltIn(const std::string& name);
}  // namespace engine::Textures
