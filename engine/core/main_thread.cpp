/*
 * Holds callbacks in a mutex-guarded queue until Drain runs them on its caller's thread.
 */
#include "engine/core/main_thread.h"

#include <mutex>
#include <vector>

namespace engine::MainThread {
namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
}  // namespace

void Post(std::function<void()> callback) {
    std::lock_guard lock(Mutex());
    Queue().push_back(std::move(callback));
}

void Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(Mutex());
        // Swapping lets callbacks run unlocked; one that posts again fills the emptied queue for
        // the next Drain.
        batch.swap(Queue());
    }
    for (auto& c : batch) c();
}

void Clear() {
    std::lock_guard lock(Mutex());
    Queue().clear();
}
}  // namespace engine::MainThread
