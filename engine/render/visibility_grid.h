#pragma once
// Renderers bucketed by where their bounds lie on the ground (x, z) in coarse square cells, so a
// camera looks at the part of the level it can reach, whatever the level's length. A renderer sits
// in the cell of its bounds' centre; one that is wider than a cell, or whose bounds are not cached,
// sits in a list every query returns.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Renderer;

class VisibilityGrid {
public:
    static constexpr float CellSize = 16;

    // Puts `r` (world bounds `b`, on `layer`) where it belongs, moving it from where it was; without
    // bounds it joins the list every query returns.
    void Place(Renderer& r, const Bounds* b, int layer);
    void Remove(Renderer& r);
    void Clear();

    // The ground box [lo, hi] (x, z) a query covers, and the farthest a renderer of each layer can
    // be from `eye` and still count (negative: any distance). Cells whose layers are all out of
    // reach are skipped.
    struct Query {
        Vec2 lo{0, 0}, hi{0, 0};
        Vec3 eye{0, 0, 0};
        const float* reach = nullptr;  // 32 entries, or null for no limit
        std::uint32_t layers = 0xffffffffu;
    };
    // Appends every renderer that may lie in the query's box and reach (the unbucketed list too).
    void Gather(const Query& q, std::vector<Renderer*>& out) const;

    std::size_t CellCount() const { return cells_.size(); }

private:
    struct Cell {
        std::vector<Renderer*> items;
        std::uint32_t layers = 0;  // of its items (may keep bits of items gone, until it empties)
    };
    static constexpr int Loose = -2;
    bool Cover(int ix, int iz);  // grows the covered range to hold the cell; false when too far
    void Insert(Renderer& r, int cell, int layer);

    std::vector<Cell> cells_;  // nx_ * nz_, x fastest
    int ox_ = 0, oz_ = 0, nx_ = 0, nz_ = 0;
    Cell loose_;
};

}  // namespace engine
