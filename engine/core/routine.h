#pragma once
// Routines: C++20 coroutines started on a component and resumed by the frame loop.
//
//   engine::Routine Blink() {
//       co_await engine::WaitForSeconds{0.5f};   // scaled game time
//       co_await engine::NextFrame{};
//       co_await OtherRoutine();                 // nested: resumes when the inner one ends
//   }
//   StartRoutine(Blink());
//
// A routine runs at once until its first wait. Waits on scaled time never end while the time scale
// is 0; real-time waits do.
#include <coroutine>
#include <functional>
#include <memory>

namespace engine {

class Component;

enum class WaitKind { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, FixedStep, Until };

struct RoutineTask;

class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> parent;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return bool(handle_); }
    Handle Release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

    // Awaiting a routine from another one runs it nested.
    bool await_ready() const noexcept { return !handle_; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

// Shared state of one started routine (the root and whatever it awaits).
struct RoutineTask {
    Routine::Handle root;
    std::coroutine_handle<> resumePoint;  // innermost suspended coroutine
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;                     // target clock value for timed waits
    long long frame = 0;                  // frame in which the wait began
    std::function<bool()> condition;
    bool done = false;
    bool cancelled = false;
    bool running = false;
};

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineTask> t) : task_(std::move(t)) {}
    bool IsRunning() const { return task_ && !task_->done && !task_->cancelled; }
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle& o) const { return task_ == o.task_; }
    const std::shared_ptr<RoutineTask>& Task() const { return task_; }

private:
    std::shared_ptr<RoutineTask> task_;
};

namespace detail {
void SuspendRoutine(RoutineTask* task, std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> condition);
}

template <WaitKind K>
struct BasicWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::SuspendRoutine(h.promise().task, h, K, 0, {}); }
    void await_resume() const noexcept {}
};
using NextFrame = BasicWait<WaitKind::NextFrame>;
using EndOfFrame = BasicWait<WaitKind::EndOfFrame>;
using NextFixedStep = BasicWait<WaitKind::FixedStep>;

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SuspendRoutine(h.promise().task, h, WaitKind::ScaledSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SuspendRoutine(h.promise().task, h, WaitKind::RealSeconds, seconds, {});
    }
    void await_resume() const noexcept {}
};
// Resumes on the first frame (from the next one on) on which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::SuspendRoutine(h.promise().task, h, WaitKind::Until, 0, condition);
    }
    void await_resume() const noexcept {}
};
struct WaitWhile {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto c = condition;
        detail::SuspendRoutine(h.promise().task, h, WaitKind::Until, 0, [c] { return !c(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
