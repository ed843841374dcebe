/*
 * Sorts renderers into square ground cells so that a camera query collects candidates from nearby
 * cells instead of the whole level. Place picks a cell, letting Cover enlarge the covered
 * rectangle when needed, and moves the renderer through Remove and Insert; Gather walks the cells
 * a query can touch. Each renderer stores its own cell and slot, so code that moves items must
 * keep that pair in step with the lists. The grid holds plain pointers, so a renderer has to be
 * removed before it is destroyed.
 */
#include "engine/render/visibility_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/render/renderer.h"

namespace engine {

namespace {
constexpr int kMaxCells = 1 << 16;  // beyond this range a renderer goes to the loose list
constexpr int kSlack = 4;           // cells added around the range when it grows

// Floor, not truncation: -1 / 16 must land in cell -1, or the two cells around zero would merge.
int CellOf(float v) { return static_cast<int>(std::floor(v / VisibilityGrid::CellSize)); }
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void VisibilityGrid::Place(Renderer& r, const Bounds* b, int layer) {
    int target = Loose;
    // The extent limit is what lets Gather widen its search by just one cell. The 1e7 limit keeps
    // the cell index small enough for int (1e7 / 16 = 625000).
    if (b && Finite(b->center) && Finite(b->extents) && std::max(b->extents.x, b->extents.z) <= CellSize &&
        std::fabs(b->center.x) < 1e7f && std::fabs(b->center.z) < 1e7f) {
        int ix = CellOf(b->center.x), iz = CellOf(b->center.z);
        // Cover may move the origin and change the row width, so the index is worked out after it;
        // it also renumbers gridCell_, which keeps the comparison below valid.
        if (Cover(ix, iz)) target = (iz - oz_) * nx_ + (ix - ox_);
    }
    // Staying in the same cell only adds the layer bit; a former layer's bit may linger, which
    // costs a wasted look but hides nothing.
    if (r.gridCell_ == target) {
        (target == Loose ? loose_ : cells_[static_cast<std::size_t>(target)]).layers |= 1u << (layer & 31);
        return;
    }
    Remove(r);
    Insert(r, target, layer);
}

// Expects a renderer that is in no list; Place removes it first.
void VisibilityGrid::Insert(Renderer& r, int cell, int layer) {
    Cell& c = cell == Loose ? loose_ : cells_[static_cast<std::size_t>(cell)];
    r.gridCell_ = cell;
    r.gridSlot_ = static_cast<int>(c.items.size());
    c.items.push_back(&r);
    c.layers |= 1u << (layer & 31);
}

// Fills the gap with the last item instead of shifting: removing A from [A, B, C] leaves [C, B],
// with C's slot now 0. Order within a cell is therefore not kept. A cell of -1 means the renderer
// is in no list, and removing it does nothing.
void VisibilityGrid::Remove(Renderer& r) {
    if (r.gridCell_ == -1) return;
    Cell& c = r.gridCell_ == Loose ? loose_ : cells_[static_cast<std::size_t>(r.gridCell_)];
    auto slot = static_cast<std::size_t>(r.gridSlot_);
    c.items[slot] = c.items.back();
    c.items[slot]->gridSlot_ = static_cast<int>(slot);
    c.items.pop_back();
    if (c.items.empty()) c.layers = 0;
    // Comes last because, when r was itself the last item, the lines above have just written its
    // slot again.
    r.gridCell_ = r.gridSlot_ = -1;
}

// Writes to each renderer still listed, so they must all be alive here.
void VisibilityGrid::Clear() {
    for (Renderer* r : loose_.items) r->gridCell_ = r->gridSlot_ = -1;
    for (auto& c : cells_)
        for (Renderer* r : c.items) r->gridCell_ = r->gridSlot_ = -1;
    cells_.clear();
    loose_ = {};
    ox_ = oz_ = nx_ = nz_ = 0;
}

bool VisibilityGrid::Cover(int ix, int iz) {
    if (ix >= ox_ && ix < ox_ + nx_ && iz >= oz_ && iz < oz_ + nz_) return true;
    // Adds slack on each side so a moving renderer does not cause a regrowth at each step. A first
    // cell at 10 covers 6 to 14, nine cells.
    long long x0 = nx_ ? std::min(ox_, ix - kSlack) : ix - kSlack, z0 = nz_ ? std::min(oz_, iz - kSlack) : iz - kSlack;
    long long x1 = nx_ ? std::max(ox_ + nx_, ix + kSlack + 1) : ix + kSlack + 1;
    long long z1 = nz_ ? std::max(oz_ + nz_, iz + kSlack + 1) : iz + kSlack + 1;
    // Tested before anything changes, so a refusal leaves the grid as it was and the renderer goes
    // to the loose list.
    if ((x1 - x0) * (z1 - z0) > kMaxCells) return false;
    int nx = static_cast<int>(x1 - x0), nz = static_cast<int>(z1 - z0);
    std::vector<Cell> grown(static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz));
    for (int z = 0; z < nz_; ++z)
        for (int x = 0; x < nx_; ++x) {
            Cell& from = cells_[static_cast<std::size_t>(z * nx_ + x)];
            int to = (z + oz_ - static_cast<int>(z0)) * nx + (x + ox_ - static_cast<int>(x0));
            // A wider row changes the cell numbers, but whole lists move across, so the slots stay
            // right.
            for (Renderer* r : from.items) r->gridCell_ = to;
            grown[static_cast<std::size_t>(to)] = std::move(from);
        }
    cells_ = std::move(grown);
    ox_ = static_cast<int>(x0);
    oz_ = static_cast<int>(z0);
    nx_ = nx;
    nz_ = nz;
    return true;
}

// Appends to out without clearing it. The result is a superset: loose renderers skip the tests,
// and a cell is taken whole.
void VisibilityGrid::Gather(const Query& q, std::vector<Renderer*>& out) const {
    out.insert(out.end(), loose_.items.begin(), loose_.items.end());
    if (cells_.empty()) return;
    // A member's bounds reach at most one cell beyond its centre's cell.
    int x0 = ox_, x1 = ox_ + nx_ - 1, z0 = oz_, z1 = oz_ + nz_ - 1;
    // An inverted or non-finite box leaves the search over the entire covered range. The y of lo
    // and hi holds world z.
    if (q.lo.x <= q.hi.x && q.lo.y <= q.hi.y && std::isfinite(q.lo.x) && std::isfinite(q.hi.x) &&
        std::isfinite(q.lo.y) && std::isfinite(q.hi.y)) {
        x0 = std::max(x0, CellOf(std::max(q.lo.x, -1e7f)) - 1);
        x1 = std::min(x1, CellOf(std::min(q.hi.x, 1e7f)) + 1);
        z0 = std::max(z0, CellOf(std::max(q.lo.y, -1e7f)) - 1);
        z1 = std::min(z1, CellOf(std::min(q.hi.y, 1e7f)) + 1);
    }
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const Cell& c = cells_[static_cast<std::size_t>((z - oz_) * nx_ + (x - ox_))];
            std::uint32_t layers = c.layers & q.layers;
            if (c.items.empty() || !layers) continue;
            // Measures from the cell grown by one on each side: cell 5 spans 64 to 112, so an eye
            // at x = 40 is 24 away. The small subtraction leaves room for rounding.
            if (q.reach) {
                // The nearest a member's bounds can come to the eye on the ground.
                float cx0 = float(x - 1) * CellSize, cx1 = float(x + 2) * CellSize;
                float cz0 = float(z - 1) * CellSize, cz1 = float(z + 2) * CellSize;
                float dx = std::max({0.0f, cx0 - q.eye.x, q.eye.x - cx1});
                float dz = std::max({0.0f, cz0 - q.eye.z, q.eye.z - cz1});
                float d = std::sqrt(dx * dx + dz * dz) - 1e-3f;
                bool reachable = false;
                // Visits the set bits from the lowest up, clearing one each turn; a single layer
                // within its limit is enough to keep the cell.
                for (std::uint32_t bits = layers; bits && !reachable; bits &= bits - 1) {
                    float limit = q.reach[std::countr_zero(bits)];
                    reachable = limit < 0 || d <= limit;
                }
                if (!reachable) continue;
            }
            out.insert(out.end(), c.items.begin(), c.items.end());
        }
}

}  // namespace engine
