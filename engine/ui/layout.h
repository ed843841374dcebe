#pragma once
// Layout of children: a grid of equal cells, and the per-element options the grid respects.
#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

class LayoutElement : public Component {
public:
    // "ignoreLayout", "minWidth", "minHeight", "preferredWidth", "preferredHeight", "flexibleWidth",
    // "flexibleHeight" (-1 = not set)
    void Reflect(Fields& f) override;
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

protected:
    void Awake() override { RequireRectTransform(*this); }
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    void Reflect(Fields& f);
};

ENGINE_ENUM(GridAxis, Horizontal, Vertical)
ENGINE_ENUM(GridConstraint, Flexible, FixedColumnCount, FixedRowCount)

class GridLayoutGroup : public Component {
public:
    // "padding", "cellSize", "spacing", "startAxis", "childAlignment", "constraint", "constraintCount"
    void Reflect(Fields& f) override;
    RectOffset padding;
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridAxis startAxis = GridAxis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Cells fill from the top-left; the children's anchors, pivot, position and size are set.
    void Arrange(RectTransform& self);
    // Columns and rows for `childCount` cells in a rectangle of `size`.
    void GridSize(int childCount, Vec2 size, int& columns, int& rows) const;

protected:
    void Awake() override { RequireRectTransform(*this); }
};

}  // namespace engine
