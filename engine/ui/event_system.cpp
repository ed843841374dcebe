/*
 * Turns pointer samples into press, drag, release and click calls on entities. Process runs Press,
 * Move and Release in that order. They share data_ and the press_ and drag_ targets, which are
 * chosen at the press and kept until the release, so one press is tracked at a time.
 */
#include "engine/ui/event_system.h"

#include "engine/content/registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(EventSystem);

void EventSystem::Reflect(Fields& f) { f("pixelDragThreshold", pixelDragThreshold); }

EventSystem* EventSystem::current() {
    UiSystem* ui = UiSystem::Get();
    return ui ? ui->CurrentEventSystem() : nullptr;
}

void EventSystem::OnEnable() {
    if (UiSystem* ui = UiSystem::Get()) ui->AddEventSystem(this);
}

void EventSystem::OnDisable() {
    // Cancelling first lets the pressed element receive its pointer-up, and a running drag its
    // end, before this system is removed.
    Cancel();
    overElement_ = false;
    if (UiSystem* ui = UiSystem::Get()) ui->RemoveEventSystem(this);
}

void EventSystem::Process(const PointerSample& p) {
    UiSystem* ui = UiSystem::Get();
    if (!ui) return;
    Entity* over = p.present ? ui->RaycastTop(p.position) : nullptr;
    overElement_ = over != nullptr;
    if (p.down) {
        // A second down without an up in between ends the earlier press at its last known
        // position, so its handlers still get their pointer-up.
        if (pressed_) Release(data_.position);
        Press(p.position);
    }
    // Moving before releasing lets the final position count towards the drag threshold and reach
    // OnDrag.
    if (pressed_ && (p.held || p.up)) Move(p.position);
    if (pressed_ && p.up) Release(p.position);
}

void EventSystem::Press(Vec2 pos) {
    UiSystem* ui = UiSystem::Get();
    Entity* hit = ui->RaycastTop(pos);
    data_ = {};
    data_.position = data_.pressPosition = pos;
    data_.pointerCurrentRaycast = hit;
    data_.eligibleForClick = true;
    Entity* down = FindHandler<IPointerDownHandler>(hit);
    Entity* click = FindHandler<IPointerClickHandler>(hit);
    Entity* drag = FindHandler<IDragHandler>(hit);
    // An element that handles only clicks still becomes the press target, which Release needs in
    // order to send the click.
    press_.Reset(down ? down : click);
    drag_.Reset(drag);
    data_.pointerPress = press_.Get();
    data_.pointerDrag = drag;
    pressed_ = true;
    Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
    Execute<IInitializePotentialDragHandler>(drag_.Get(),
                                             [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
}

void EventSystem::Move(Vec2 pos) {
    data_.delta = pos - data_.position;
    data_.position = pos;
    if (UiSystem* ui = UiSystem::Get()) data_.pointerCurrentRaycast = ui->RaycastTop(pos);
    Entity* drag = drag_.Get();
    // Distance is measured from the press point, so slow movement adds up: with a threshold of 10,
    // steps of 3 pixels in one direction start the drag on the fourth, at 12.
    if (drag && !data_.dragging && glm::length(pos - data_.pressPosition) >= float(pixelDragThreshold)) {
        data_.dragging = true;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
        // A drag taken over by another element ends the press without a click.
        if (press_.Get() != drag) {
            Execute<IPointerUpHandler>(press_.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
            press_.Reset();
            data_.pointerPress = nullptr;
            data_.eligibleForClick = false;
        }
    }
    // The first OnDrag can follow OnBeginDrag within the same call; a frame without movement sends
    // none.
    if (data_.dragging && data_.delta != Vec2{0, 0})
        Execute<IDragHandler>(drag_.Get(), [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(Vec2 pos) {
    data_.position = pos;
    UiSystem* ui = UiSystem::Get();
    Entity* hit = ui ? ui->RaycastTop(pos) : nullptr;
    data_.pointerCurrentRaycast = hit;
    Entity* press = press_.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    // The click handler is looked up again from the element under the release point, so letting go
    // elsewhere gives no click.
    if (press && data_.eligibleForClick && FindHandler<IPointerClickHandler>(hit) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    if (data_.dragging) Execute<IEndDragHandler>(drag_.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    // Cleared only after the handlers have run, so they still see whether a drag was in progress.
    pressed_ = false;
    data_.dragging = false;
    press_.Reset();
    drag_.Reset();
}

void EventSystem::Cancel() {
    if (!pressed_) return;
    data_.eligibleForClick = false;
    Release(data_.position);
}

}  // namespace engine
