#pragma once
// assets/physics.json: layer names (index = layer number, "" unused), gravity, and the layer pairs
// that never collide. The core reads "layers" at boot; the physics world reads the rest.
#include <string>
#include <vector>

#include "engine/content/record.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsSettings : public Record {
public:
    std::vector<std::string> layers;
    Vec3 gravity{0, -9.81f, 0};
    std::vector<std::vector<std::string>> ignore;  // [["Player", "UI"], ...]
    bool queriesHitTriggers = true;

    void Reflect(Fields& f) override;
    int LayerIndex(const std::string& name) const;  // -1 when not listed
};

}  // namespace engine
