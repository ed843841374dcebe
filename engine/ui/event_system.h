#pragma once
// Pointer events for interface elements. The event system raycasts the primary pointer against
// the elements (top first), and sends press, release, click and drag to the first entity up the
// hierarchy from the hit that handles them; every component of that entity implementing the
// handler receives it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Entity;

struct PointerEventData {
    Vec2 position{0, 0};       // screen pixels, origin bottom-left
    Vec2 delta{0, 0};          // since the previous event of this press
    Vec2 pressPosition{0, 0};  // where the press began
    Entity* pointerPress = nullptr;         // what received the press (null when cancelled)
    Entity* pointerDrag = nullptr;          // what receives the drag
    Entity* pointerCurrentRaycast = nullptr;  // element under the pointer
    bool dragging = false;
    bool eligibleForClick = false;
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

struct RaycastResult {
    Entity* entity = nullptr;
    int depth = 0;  // position in drawing order, highest on top
};

// One per scene; switching it off stops all interface input.
class EventSystem : public Component {
public:
    void Reflect(Fields& f) override;  // "pixelDragThreshold"
    int pixelDragThreshold = 10;

    // The enabled event system of the current world, or null.
    static EventSystem* current();
    // True while the pointer is over an element that catches raycasts.
    bool IsPointerOverGameObject() const { return overElement_; }

    // One frame of the primary pointer (the interface system feeds it from Input).
    struct PointerSample {
        bool present = false, down = false, held = false, up = false;
        Vec2 position{0, 0};
    };
    void Process(const PointerSample& pointer);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release(Vec2 position);
    void Cancel();

    PointerEventData data_;
    bool pressed_ = false;
    bool overElement_ = false;
    Ref<Entity> press_, drag_;
};

// Sends an event to the first entity from `start` upward with a live component implementing H.
template <class H>
Entity* FindHandler(Entity* start);
// Calls `f(handler)` for every live component of `e` implementing H; false if there was none.
template <class H, class F>
bool Execute(Entity* e, F&& f);

}  // namespace engine

#include "engine/core/entity.h"

namespace engine {
template <class H, class F>
bool Execute(Entity* e, F&& f) {
    if (!e) return false;
    bool any = false;
    std::vector<H*> handlers;
    for (auto& c : e->Components())
        if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled() && !c->IsDestroyRequested())
            handlers.push_back(h);
    for (H* h : handlers) f(*h), any = true;
    return any;
}

template <class H>
Entity* FindHandler(Entity* start) {
    for (Entity* e = start; e; e = e->GetTransform().Parent() ? &e->GetTransform().Parent()->GetEntity() : nullptr)
        for (auto& c : e->Components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroyRequested()) return e;
    return nullptr;
}
}  // namespace engine
