/*
 * Applies a component's enabled flag and manages its routines, leaving lifecycle calls and
 * scheduling to the current World. A change of the flag reaches the world only while the entity is
 * active in its hierarchy. Each started routine gets a task that holds this component as its raw
 * owner pointer, and routines_ lists the handles so that they can be ended together.
 */
#include "engine/core/component.h"

#include <typeindex>

#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() { StopAllRoutines(); }

Transform& Component::GetTransform() const { return entity_->GetTransform(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && entity_ && entity_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive entity only the flag changes; Entity::RefreshActive hands the component to
    // the world once the entity becomes active.
    if (!entity_ || !entity_->ActiveInHierarchy()) return;
    World* world = World::Current();
    if (!world) return;
    if (enabled) world->ActivateComponent(*this);
    else world->DeactivateComponent(*this);
}

// Looks up the dynamic type, so an unregistered subclass of a registered type also yields
// "Component".
const std::string& Component::TypeName() const {
    static const std::string fallback = "Component";
    const ComponentType* t = Registry::Get().FindComponent(std::type_index(typeid(*this)));
    return t ? t->name : fallback;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) return {};
    if (!IsActiveAndEnabled()) {
        Log::Warning("routine not started: \"" + (entity_ ? entity_->Name() : std::string("?")) + "\" is inactive");
        return {};
    }
    World* world = World::Current();
    if (!world) return {};
    // Drops finished handles so the list does not grow with each start, but keeps one whose task
    // is still marked running, such as a routine cancelled from its own body.
    std::erase_if(routines_, [](const RoutineHandle& h) { return !h.IsRunning() && !(h.Task() && h.Task()->running); });
    auto task = std::make_shared<RoutineTask>();
    task->root = routine.Release();
    task->root.promise().task = task.get();
    task->resumePoint = task->root;
    task->owner = this;
    RoutineHandle handle(task);
    // Listed before the first resume, so a body that calls StopAllRoutines straight away finds
    // itself here.
    routines_.push_back(handle);
    world->ScheduleRoutine(task);
    world->ResumeRoutine(*task);
    return handle;
}

void Component::StopRoutine(const RoutineHandle& handle) {
    auto& task = handle.Task();
    if (!task || task->done) return;
    task->cancelled = true;
    // A coroutine frame may only be destroyed while suspended, so a running task is just marked
    // cancelled. Clearing root keeps a second stop from destroying the frame twice.
    if (!task->running && task->root) {
        task->root.destroy();
        task->root = {};
    }
}

void Component::StopAllRoutines() {
    // Destroying a frame runs the destructors of its locals, which may call back into this
    // component; walking a moved-out list keeps the loop valid if routines_ changes.
    auto list = std::move(routines_);
    routines_.clear();
    for (auto& h : list) StopRoutine(h);
}

bool ComponentEvents::SendMessage(Entity& e, const std::string& name) { return Handlers::Send(e, name); }

}  // namespace engine
