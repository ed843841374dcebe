/*
 * Links nested coroutines and records what a suspended one waits for. Awaiting a routine starts it
 * with its parent's task, and its end hands control back to the parent. Each wait stores its
 * coroutine and target in that shared task for later resumption.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
    handle_ = {};
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto parent = h.promise().parent;
    if (parent) return parent;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // Rethrowing gives access to the message. The exception ends here, so an awaiting parent
    // continues as after a normal end.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine stopped by an exception");
    }
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& p = handle_.promise();
    p.parent = parent;
    // The inner body has not started yet, so its first wait already finds the task.
    p.task = parent.promise().task;
    if (p.task) p.task->resumePoint = handle_;
    return handle_;
}

namespace detail {
void SuspendRoutine(RoutineTask* task, std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> condition) {
    if (!task) return;
    task->resumePoint = h;
    task->wait = kind;
    task->condition = std::move(condition);
    World* world = World::Current();
    if (!world) return;
    auto& clock = world->GetClock();
    task->frame = clock.frameCount;
    // Inside a fixed step the wait is measured on the fixed clock.
    if (kind == WaitKind::ScaledSeconds) task->until = (clock.inFixedStep ? clock.fixedTime : clock.time) + seconds;
    if (kind == WaitKind::RealSeconds) task->until = clock.realTime + seconds;
    if (kind == WaitKind::FixedStep) task->until = clock.fixedTime;
    // Here until is a flag: 1 when the wait began during the end-of-frame phase itself.
    if (kind == WaitKind::EndOfFrame) task->until = clock.inEndOfFrame ? 1 : 0;
}
}  // namespace detail

}  // namespace engine
