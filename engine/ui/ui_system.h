#pragma once
// The interface in the frame loop. Input phase: every canvas is laid out and the pointer is turned
// into element events. Render phase: layout again (for changes made during the frame) and one draw
// list per canvas, handed to the renderer. Both work the same without a window; a world that draws
// no interface (WorldOptions::drawInterface) lays out and hit-tests in the input phase only.
#include <optional>
#include <vector>

#include "engine/core/system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas;
class UiMesh;

class UiSystem : public System {
public:
    explicit UiSystem(World& world) {}
    int Order() const override { return 50; }  // after input, before the renderer draws
    void Input() override;
    void Render() override;

    static UiSystem* Get();  // of the current world, or null

    // Lays out every canvas and rebuilds the hit list; with `draw` also the draw lists.
    void Refresh(bool draw);
    // Elements under a screen point that catch raycasts, top first (as of the last refresh).
    std::vector<RaycastResult> RaycastAll(Vec2 screen) const;
    Entity* RaycastTop(Vec2 screen) const;
    // The event system says the pointer is over an element, or else an element is under it.
    bool IsPointerOverUI() const;

    // Root canvases in drawing order (after the last refresh).
    const std::vector<Canvas*>& DrawnCanvases() const { return drawn_; }
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void AddEventSystem(EventSystem* e);
    void RemoveEventSystem(EventSystem* e);
    EventSystem* CurrentEventSystem() const;

private:
    struct WalkState {
        float alpha = 1;
        bool blocks = true;
        std::optional<Rect> clip;
        float pixelScale = 1;
    };
    struct Hit {
        Ref<Entity> entity;
        Vec2 corners[4];
        std::optional<Rect> clip;
    };
    void Walk(RectTransform& rt, const Rect& parentRect, WalkState s, UiMesh* mesh);
    std::vector<Canvas*> canvases_, drawn_;
    std::vector<EventSystem*> eventSystems_;
    std::vector<Hit> hits_;
};

}  // namespace engine
