/*
 * Arranges children in a grid of equal cells. Arrange gathers the children that take part, gets
 * columns and rows from GridSize, aligns the occupied block inside the padding and then writes
 * each child's anchors, size and position.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/entity.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(LayoutElement);
ENGINE_REGISTER_COMPONENT(GridLayoutGroup);

void LayoutElement::Reflect(Fields& f) {
    f("ignoreLayout", ignoreLayout)("minWidth", minWidth)("minHeight", minHeight)("preferredWidth", preferredWidth)(
        "preferredHeight", preferredHeight)("flexibleWidth", flexibleWidth)("flexibleHeight", flexibleHeight);
}

void RectOffset::Reflect(Fields& f) { f("left", left)("right", right)("top", top)("bottom", bottom); }

void GridLayoutGroup::Reflect(Fields& f) {
    f("padding", padding)("cellSize", cellSize)("spacing", spacing)("startAxis", startAxis)(
        "childAlignment", childAlignment)("constraint", constraint)("constraintCount", constraintCount);
}

void GridLayoutGroup::GridSize(int n, Vec2 size, int& columns, int& rows) const {
    // At least 1, since it is used as a divisor below.
    int count = std::max(1, constraintCount);
    auto fit = [&](float avail, float cell, float gap) {
        // n cells have only n - 1 gaps, so one gap is added to the space: 320 with cells of 100
        // and gaps of 10 gives 330 / 110 = 3. The small addend keeps rounding from losing an exact
        // fit.
        return std::max(1, int(std::floor((avail + gap + 0.001f) / std::max(cell + gap, 0.001f))));
    };
    if (constraint == GridConstraint::FixedColumnCount) {
        columns = count;
        // Division rounded up: 7 children in 3 columns need 3 rows.
        rows = std::max(1, (n + columns - 1) / columns);
    } else if (constraint == GridConstraint::FixedRowCount) {
        rows = count;
        columns = std::max(1, (n + rows - 1) / rows);
    } else {
        columns = fit(size.x - padding.left - padding.right, cellSize.x, spacing.x);
        rows = fit(size.y - padding.top - padding.bottom, cellSize.y, spacing.y);
        // Only the count along the start axis comes from the available space; the other grows with
        // the children and may exceed the rectangle.
        if (startAxis == GridAxis::Horizontal) rows = std::max(1, (n + columns - 1) / columns);
        else columns = std::max(1, (n + rows - 1) / rows);
    }
}

void GridLayoutGroup::Arrange(RectTransform& self) {
    std::vector<RectTransform*> cells;
    Transform& t = self.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        Entity& e = t.GetChild(i).GetEntity();
        if (!e.ActiveSelf()) continue;
        auto* rt = e.GetComponent<RectTransform>();
        if (!rt) continue;
        // Skipped children leave no empty cell, and a disabled LayoutElement has no say.
        if (auto* le = rt->GetParts().element; le && le->Enabled() && le->ignoreLayout) continue;
        cells.push_back(rt);
    }
    if (cells.empty()) return;
    const Rect& r = self.LaidOutRect();
    int columns = 1, rows = 1;
    GridSize(int(cells.size()), r.Size(), columns, rows);
    int usedCols = std::min(columns, int(cells.size())), usedRows = std::min(rows, int(cells.size()));
    // Counts the rows really occupied, so alignment ignores empty ones: 4 children with 3 fixed
    // rows get 2 columns and fill just 2 rows.
    if (startAxis == GridAxis::Horizontal) usedRows = (int(cells.size()) + columns - 1) / columns;
    else usedCols = (int(cells.size()) + rows - 1) / rows;
    Vec2 block{usedCols * cellSize.x + (usedCols - 1) * spacing.x, usedRows * cellSize.y + (usedRows - 1) * spacing.y};
    Vec2 inner{r.width - padding.left - padding.right, r.height - padding.top - padding.bottom};
    // Relies on TextAnchor listing three columns per row: value 5 gives column 2, row 1, meaning
    // right and middle.
    int col = int(childAlignment) % 3, row = int(childAlignment) / 3;
    // Spare width is shared out by 0, 0.5 or 1: 300 available for a 200 block, centred, starts 50
    // past the padding.
    float startX = padding.left + (inner.x - block.x) * (col * 0.5f);
    float startY = padding.top + (inner.y - block.y) * (row * 0.5f);  // down from the top
    for (std::size_t i = 0; i < cells.size(); ++i) {
        int cx, cy;
        if (startAxis == GridAxis::Horizontal) cx = int(i) % columns, cy = int(i) / columns;
        else cx = int(i) / rows, cy = int(i) % rows;
        RectTransform* c = cells[i];
        c->SetAnchorMin({0, 1});
        c->SetAnchorMax({0, 1});
        c->SetSizeDelta(cellSize);
        Vec2 pivot = c->Pivot();
        float x = startX + cx * (cellSize.x + spacing.x) + cellSize.x * pivot.x;
        // Anchored to the top edge, y grows negative downwards, and the pivot counts from the
        // cell's bottom: the first 100-high cell with pivot 0.5 and no offset sits at -50.
        float y = -(startY + cy * (cellSize.y + spacing.y)) - cellSize.y * (1 - pivot.y);
        c->SetAnchoredPosition({x, y});
    }
}

}  // namespace engine
