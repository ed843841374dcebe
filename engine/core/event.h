#pragma once
// Multicast event: listeners run in subscription order on a snapshot taken at the raise, so a
// handler may subscribe or unsubscribe (itself or others) safely. Unsubscribing removes one
// registration, the most recent matching one. Raising with no listener does nothing. A member
// listener whose object has been destroyed is skipped.
//
// Subscriptions end with their owner. A Subscription is one registration that ends when the handle
// is destroyed or reset; Subscriptions is a list of them. Components use Component::Listen instead,
// which ends the registration with the component (see component.h).
//
//   engine::Subscriptions _subscriptions;                                  // a member of the owner
//   _subscriptions.Add(player.OnDeadPlayer, this, &FallMovementState::OnDeadPlayer);
//   _subscriptions.Clear();                     // or let the owner's destruction end them all
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

using EventToken = std::uint64_t;

namespace detail {
// The part of an event a Subscription needs: removal by token. Shared so that a handle that
// outlives its event (a static hub torn down first, a component event of a destroyed entity)
// finds it gone instead of touching freed memory.
class EventCore {
public:
    virtual ~EventCore() = default;
    virtual void Remove(EventToken token) = 0;
};
}  // namespace detail

// One registration on an event, ended when the handle is destroyed, reassigned or Reset. Empty
// handles (default-constructed, moved from) do nothing.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::EventCore> core, EventToken token) : core_(std::move(core)), token_(token) {}
    Subscription(Subscription&& o) noexcept : core_(std::move(o.core_)), token_(o.token_) { o.token_ = 0; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            core_ = std::move(o.core_);
            token_ = o.token_;
            o.token_ = 0;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (token_ == 0) return;
        if (auto core = core_.lock()) core->Remove(token_);
        core_.reset();
        token_ = 0;
    }
    // True while it is registered on an event that still exists.
    bool Active() const { return token_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<detail::EventCore> core_;
    EventToken token_ = 0;
};

template <class... Args>
class Event {
public:
    Event() : core_(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Raw registrations, undone by hand with Unsubscribe. Game code uses Listen (or
    // Component::Listen) so that the registration ends with its owner.
    EventToken Subscribe(std::function<void(Args...)> fn) { return core_->Add(MakeEntry(std::move(fn))); }

    template <class T, class... Params>
    EventToken Subscribe(T* object, void (T::*method)(Params...)) {
        return core_->Add(MakeEntry(object, method));
    }

    // Scoped registrations: they end when the returned handle goes.
    Subscription Listen(std::function<void(Args...)> fn) { return {core_, Subscribe(std::move(fn))}; }
    template <class T, class... Params>
    Subscription Listen(T* object, void (T::*method)(Params...)) {
        return {core_, Subscribe(object, method)};
    }

    void Unsubscribe(EventToken token) { core_->Remove(token); }

    template <class T, class... Params>
    void Unsubscribe(T* object, void (T::*method)(Params...)) {
        auto key = MethodKey(method);
        auto& entries = core_->entries;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if ((*it)->object == object && (*it)->method == key) {
                entries.erase(std::next(it).base());
                return;
            }
        }
    }

    void Raise(Args... args) {
        if (core_->entries.empty()) return;
        auto snapshot = core_->entries;
        for (auto& e : snapshot) {
            if (e->life && !e->life->alive) continue;
            e->fn(args...);
        }
    }

    bool HasListeners() const { return !core_->entries.empty(); }
    std::size_t ListenerCount() const { return core_->entries.size(); }
    void Clear() { core_->entries.clear(); }

private:
    using Key = std::vector<unsigned char>;
    template <class M>
    static Key MethodKey(M method) {
        Key k(sizeof(M));
        std::memcpy(k.data(), &method, sizeof(M));
        return k;
    }
    struct Entry {
        EventToken token = 0;
        const void* object = nullptr;
        Key method;
        std::shared_ptr<const ObjectLife> life;
        std::function<void(Args...)> fn;
    };
    struct Core : detail::EventCore {
        std::vector<std::shared_ptr<Entry>> entries;
        EventToken nextToken = 0;
        EventToken Add(std::shared_ptr<Entry> e) {
            e->token = ++nextToken;
            entries.push_back(std::move(e));
            return nextToken;
        }
        void Remove(EventToken token) override {
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if ((*it)->token == token) {
                    entries.erase(it);
                    return;
                }
        }
    };
    static std::shared_ptr<Entry> MakeEntry(std::function<void(Args...)> fn) {
        auto e = std::make_shared<Entry>();
        e->fn = std::move(fn);
        return e;
    }
    template <class T, class... Params>
    static std::shared_ptr<Entry> MakeEntry(T* object, void (T::*method)(Params...)) {
        auto e = std::make_shared<Entry>();
        e->object = object;
        e->method = MethodKey(method);
        if constexpr (std::is_base_of_v<Object, T>) e->life = object->Life();
        e->fn = [object, method](Args... args) { (object->*method)(args...); };
        return e;
    }

    std::shared_ptr<Core> core_;
};

// Registrations that end together: when the list is cleared or destroyed. Movement states,
// transitions and other plain objects hold one as a member.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(Subscriptions&&) = default;
    Subscriptions& operator=(Subscriptions&&) = default;
    ~Subscriptions() { Clear(); }

    template <class... Args, class T, class... Params>
    Subscriptions& Add(Event<Args...>& event, T* object, void (T::*method)(Params...)) {
        list_.push_back(event.Listen(object, method));
        return *this;
    }
    template <class... Args, class F>
    Subscriptions& Add(Event<Args...>& event, F&& fn) {
        list_.push_back(event.Listen(std::function<void(Args...)>(std::forward<F>(fn))));
        return *this;
    }
    Subscriptions& Add(Subscription s) {
        list_.push_back(std::move(s));
        return *this;
    }
    // Ends every registration, newest first.
    void Clear() {
        auto list = std::move(list_);
        list_.clear();
        while (!list.empty()) list.pop_back();
    }
    bool Empty() const { return list_.empty(); }
    std::size_t Count() const { return list_.size(); }

private:
    std::vector<Subscription> list_;
};

}  // namespace engine
