#pragma once
// Interface placement: a rectangle anchored inside its parent's rectangle. The entity's Transform
// still carries rotation and scale; the RectTransform writes its local x/y from the layout, so the
// world placement of an element under a screen-space canvas is in screen pixels.
#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class AspectRatioFitter;
class GridLayoutGroup;
class LayoutElement;
class RectMask2D;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 Size() const { return {width, height}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
    static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    Rect Intersect(const Rect& o) const;
};

class RectTransform : public Component {
public:
    void Reflect(Fields& f) override;  // "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"

    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec3 AnchoredPosition3D() const;  // z is the Transform's local z
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v) { Set(anchorMin_, v); }
    void SetAnchorMax(Vec2 v) { Set(anchorMax_, v); }
    void SetPivot(Vec2 v) { Set(pivot_, v); }
    void SetAnchoredPosition(Vec2 v) { Set(anchoredPosition_, v); }
    void SetAnchoredPosition3D(const Vec3& v);
    void SetSizeDelta(Vec2 v) { Set(sizeDelta_, v); }
    // Size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in local space (relative to the pivot), laid out up to date.
    Rect GetRect();
    // World corners: bottom-left, top-left, top-right, bottom-right (screen pixels under a canvas).
    void GetWorldCorners(Vec3 out[4]);
    RectTransform* ParentRect() const;
    Canvas* RootCanvas() const;

    // Layout plumbing for the interface system.
    void UpdateLayout(const Rect& parentRect);  // fitter, own rectangle and local position, grid
    const Rect& LaidOutRect() const { return rect_; }
    struct Parts {
        Graphic* graphic = nullptr;
        CanvasGroup* group = nullptr;
        AspectRatioFitter* fitter = nullptr;
        GridLayoutGroup* grid = nullptr;
        LayoutElement* element = nullptr;
        RectMask2D* mask = nullptr;
        Canvas* canvas = nullptr;
    };
    // The interface components of this entity (rescanned when its component list changes).
    const Parts& GetParts();

private:
    template <class T>
    void Set(T& field, const T& v) {
        if (field != v) field = v, dirty_ = true;
    }

    Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0}, sizeDelta_{100, 100};
    Rect rect_{};
    Rect parentSeen_{};
    const void* parentSeenPtr_ = nullptr;
    bool dirty_ = true;
    Parts parts_;
    std::size_t partsCount_ = std::size_t(-1);
    std::vector<std::shared_ptr<ObjectLife>> partsLife_;
};

// The RectTransform of a component's entity, added when missing (every interface element has one).
RectTransform& RequireRectTransform(Component& c);

}  // namespace engine
