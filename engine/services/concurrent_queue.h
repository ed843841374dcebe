#pragma once
// The hand-off from an SDK's thread to the main loop: any number of threads push, the main loop
// takes values out in arrival order.
#include <deque>
#include <mutex>
#include <optional>

namespace engine {

template <class T>
class ConcurrentQueue {
public:
    void Push(T value) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
    }
    // The oldest value, or nothing when the queue is empty.
    std::optional<T> TryPop() {
        std::lock_guard lock(mutex_);
        if (items_.empty()) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }
    std::size_t Size() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }
    bool Empty() const { return Size() == 0; }
    void Clear() {
        std::lock_guard lock(mutex_);
        items_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::deque<T> items_;
};

}  // namespace engine
