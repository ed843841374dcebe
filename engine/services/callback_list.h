#pragma once
// Callbacks of the outside-SDK stand-ins. An SDK raises them on its own thread, so subscribing,
// ending a subscription and raising are safe from any thread. Once a subscription has ended (its
// object destroyed or Reset) its callback is not running and never runs again, so an owner may die
// right after. Raises of one list run one at a time. A callback may end its own or another
// subscription of the list it runs in; it must not wait for a thread that is ending one.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

// Ends its subscription when destroyed: keep it as a member of the subscriber.
class CallbackSubscription {
public:
    CallbackSubscription() = default;
    explicit CallbackSubscription(std::function<void()> end) : end_(std::move(end)) {}
    CallbackSubscription(CallbackSubscription&& o) noexcept : end_(std::exchange(o.end_, nullptr)) {}
    CallbackSubscription& operator=(CallbackSubscription&& o) noexcept {
        if (this != &o) {
            Reset();
            end_ = std::exchange(o.end_, nullptr);
        }
        return *this;
    }
    CallbackSubscription(const CallbackSubscription&) = delete;
    CallbackSubscription& operator=(const CallbackSubscription&) = delete;
    ~CallbackSubscription() { Reset(); }

    void Reset() {
        if (auto end = std::exchange(end_, nullptr)) end();
    }
    bool Active() const { return static_cast<bool>(end_); }

private:
    std::function<void()> end_;
};

template <class... Args>
class CallbackList {
public:
    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    [[nodiscard]] CallbackSubscription Subscribe(std::function<void(Args...)> fn) {
        auto entry = std::make_shared<Entry>();
        entry->fn = std::move(fn);
        {
            std::lock_guard lock(shared_->list);
            shared_->entries.push_back(entry);
        }
        // The list may go first (an SDK torn down before its subscribers).
        return CallbackSubscription([weak = std::weak_ptr<Shared>(shared_), entry] {
            auto shared = weak.lock();
            if (!shared) return;
            std::lock_guard calling(shared->calling);  // waits for a raise running on another thread
            std::lock_guard lock(shared->list);
            entry->live = false;
            std::erase(shared->entries, entry);
        });
    }

    // Calls every live subscriber in subscription order.
    void Raise(const Args&... args) {
        std::lock_guard calling(shared_->calling);
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(shared_->list);
            snapshot = shared_->entries;
        }
        // `live` only changes while `calling` is held, so reading it here needs no other lock.
        for (auto& e : snapshot)
            if (e->live) e->fn(args...);
    }

    std::size_t Count() const {
        std::lock_guard lock(shared_->list);
        return shared_->entries.size();
    }

private:
    struct Entry {
        std::function<void(Args...)> fn;
        bool live = true;
    };
    struct Shared {
        std::recursive_mutex calling;  // held through a raise; a callback may end a subscription
        std::mutex list;
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace engine
