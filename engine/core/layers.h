#pragma once
// The 32 named layers (assets/physics.json "layers"); masks are bit sets of layers.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine::Layers {
void SetNames(const std::vector<std::string>& names);  // index = layer number; "" = unused
int NameToLayer(std::string_view name);                // -1 when unknown
const std::string& LayerToName(int layer);             // "" when unused
std::uint32_t GetMask(std::initializer_list<std::string_view> names);
}  // namespace engine::Layers
