#pragma once
// A scroll view: dragging moves the content rectangle inside the viewport on the enabled axes,
// with clamping or an elastic edge, and inertia after release. The drag callbacks are also
// published as events for controllers that snap pages.
#include "engine/content/enum.h"
#include "engine/core/event.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ENGINE_ENUM(MovementType, Unrestricted, Elastic, Clamped)

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    // "content", "viewport", "horizontal", "vertical", "movementType", "elasticity", "inertia",
    // "decelerationRate"
    void Reflect(Fields& f) override;
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // its own rectangle when not set
    bool horizontal = true, vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to settle back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second

    Event<const PointerEventData&> onBeginDrag, onDrag, onEndDrag;
    Event<Vec2> onValueChanged;  // normalized position

    Vec2 velocity{0, 0};  // canvas units per second
    void StopMovement() { velocity = {0, 0}; }
    bool IsDragging() const { return dragging_; }
    // 0..1 per axis: 0 = content at its left / bottom limit.
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 p);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    RectTransform* View();
    // How far the content must move to respect the limits (viewport units).
    Vec2 Offset(Vec2 extraDelta);
    Rect ContentInView();
    Vec2 ScreenToView(Vec2 screenDelta);
    void Move(Vec2 delta);

    bool dragging_ = false;
    Vec2 lastPosition_{0, 0};
    Vec2 prevPosition_{0, 0};
};

}  // namespace engine
