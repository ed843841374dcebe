#pragma once
// A set of layers, authored by name: "layers": ["Road", "Default"], a single name, "Everything",
// "Nothing" or a raw bit mask. An unknown name is a content error.
#include <cstdint>

#include "engine/content/fields.h"

namespace engine {

struct LayerMask {
    std::uint32_t value = 0;

    static constexpr std::uint32_t Everything = 0xFFFFFFFFu;
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer & 1u); }
    operator std::uint32_t() const { return value; }
};

template <>
struct FieldCodec<LayerMask> {
    static void Read(const Json& j, LayerMask& v, ReadContext& c);
    static void Write(const LayerMask& v, Json& out);
};

}  // namespace engine
