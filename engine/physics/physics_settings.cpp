/*
 * Reads and checks the physics settings, and translates a layer name into its bit position in a
 * layer mask.
 */
#include "engine/physics/physics_settings.h"

#include "engine/content/registry.h"

namespace engine {

ENGINE_REGISTER_RECORD(PhysicsSettings);

void PhysicsSettings::Reflect(Fields& f) {
    f("layers", layers)("gravity", gravity)("ignore", ignore)("queriesHitTriggers", queriesHitTriggers);
    if (!f.Reading()) return;
    auto& c = *f.Context();
    if (layers.size() > 32) {
        PathScope s(c, "layers");
        c.Error("at most 32 layers, got " + std::to_string(layers.size()));
    }
    // Needs layers filled in first, since LayerIndex looks each name up there.
    for (std::size_t i = 0; i < ignore.size(); ++i) {
        PathScope s(c, "ignore");
        PathScope si(c, std::to_string(i));
        if (ignore[i].size() != 2) {
            c.Error("expected a pair of layer names");
            continue;
        }
        for (auto& name : ignore[i])
            if (LayerIndex(name) < 0) c.Error("unknown layer \"" + name + "\"");
    }
}

int PhysicsSettings::LayerIndex(const std::string& name) const {
    if (name.empty()) return -1;
    // Stops at 32, the bits of a layer mask; a name listed twice gives its first index.
    for (std::size_t i = 0; i < layers.size() && i < 32; ++i)
        if (layers[i] == name) return int(i);
    return -1;
}

}  // namespace engine
