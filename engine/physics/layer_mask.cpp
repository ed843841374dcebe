/*
 * Converts layer masks between JSON and bits. Reading takes a number, one name or an array of
 * names, and changes the target only when the whole value is valid. Writing prefers names and
 * falls back to a number when a set bit has no name.
 */
#include "engine/physics/layer_mask.h"

#include "engine/content/json.h"
#include "engine/core/layers.h"

namespace engine {

namespace {
// Adds one name's bits to the mask, so names in a list accumulate. "Nothing" succeeds without
// adding a bit, and layer 3 would add 8.
bool AddName(const std::string& name, std::uint32_t& mask, ReadContext& c) {
    if (name == "Everything") {
        mask = LayerMask::Everything;
        return true;
    }
    if (name == "Nothing") return true;
    int layer = Layers::NameToLayer(name);
    if (layer < 0) {
        c.Error("unknown layer \"" + name + "\"");
        return false;
    }
    mask |= 1u << layer;
    return true;
}
}  // namespace

void FieldCodec<LayerMask>::Read(const Json& j, LayerMask& v, ReadContext& c) {
    std::uint32_t mask = 0;
    if (j.is_number_integer()) {
        // Keeps the low 32 bits, so -1 reads as every layer.
        v.value = static_cast<std::uint32_t>(j.get<long long>());
        return;
    }
    if (j.is_string()) {
        if (AddName(j.get<std::string>(), mask, c)) v.value = mask;
        return;
    }
    if (!j.is_array()) {
        c.Error(std::string("expected layer names or a bit mask, got ") + JsonTypeName(j));
        return;
    }
    // A bad entry does not stop the loop, so one read reports all the bad names with their
    // positions.
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope s(c, std::to_string(i));
        if (!j[i].is_string()) {
            c.Error(std::string("expected a layer name, got ") + JsonTypeName(j[i]));
            ok = false;
        } else if (!AddName(j[i].get<std::string>(), mask, c)) {
            ok = false;
        }
    }
    if (ok) v.value = mask;
}

void FieldCodec<LayerMask>::Write(const LayerMask& v, Json& out) {
    // Handled before the loop, where a single unnamed layer would turn the full mask into a plain
    // number.
    if (v.value == LayerMask::Everything) {
        out = "Everything";
        return;
    }
    Json a = Json::array();
    for (int l = 0; l < 32; ++l) {
        if (!(v.value >> l & 1u)) continue;
        const std::string& name = Layers::LayerToName(l);
        if (name.empty()) {
            out = static_cast<long long>(v.value);  // unnamed bits only survive as a number
            return;
        }
        a.push_back(name);
    }
    out = std::move(a);
}

}  // namespace engine
