/*
 * Translates between layer names, indices 0..31 and bit masks through one shared table of 32
 * names. SetNames rewrites the whole table, so indices and masks worked out earlier are not
 * adjusted.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine::Layers {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

void SetNames(const std::vector<std::string>& names) {
    auto& n = Names();
    // A shorter list blanks the remaining slots, defaults included; names past the 32nd are
    // ignored.
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = i < names.size() ? names[i] : std::string();
}

int NameToLayer(std::string_view name) {
    // Unused slots hold empty strings, so without this check "" would match one, slot 3 in the
    // default table.
    if (name.empty()) return -1;
    auto& n = Names();
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return int(i);
    return -1;
}

const std::string& LayerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer > 31) return none;
    return Names()[layer];
}

std::uint32_t GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (auto name : names) {
        int l = NameToLayer(name);
        // Unknown names add no bit. With the default table, "Water" and "UI" give 16 | 32 = 48.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}
}  // namespace engine::Layers
