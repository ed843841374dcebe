#pragma once
// Camera-facing quads drawn after the transparent scene (particles). Whoever owns the particles
// submits them during the frame; the renderer draws and clears them at the end of its Render phase.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"

namespace engine {

struct Billboard {
    Vec3 position{0, 0, 0};
    float size = 1;  // world units, edge length
    Color color{};   // multiplies the material's colour and main texture
};

namespace Billboards {
struct Batch {
    std::shared_ptr<const Material> material;  // null = plain white
    std::size_t first = 0, count = 0;
};
void Submit(std::shared_ptr<const Material> material, const Billboard* items, std::size_t count);
const std::vector<Batch>& Batches();
const std::vector<Billboard>& Items();
void Clear();
}  // namespace Billboards

}  // namespace engine
