#pragma once
// Connects the content layer to a world: asset root, layer names from physics.json, the build list
// from build.json and the scene builder. Returns false with `error` when those files are bad.
#include <string>

namespace engine {
class World;
bool BootContent(World& world, std::string* error);
}  // namespace engine
