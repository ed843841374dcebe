#pragma once
// Multicast event: listeners run in subscription order on a snapshot taken at the raise, so a
// handler may subscribe or unsubscribe (itself or others) safely. Unsubscribing removes one
// registration, the most recent matching one. Raising with no listener does nothing. A member
// listener whose object has been destroyed is skipped.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace engine {

using EventToken = std::uint64_t;

template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Subscribe(std::function<void(Args...)> fn) {
        auto e = std::make_shared<Entry>();
        e->token = ++nextToken_;
        e->fn = std::move(fn);
        entries_.push_back(e);
        return e->token;
    }

    template <class T, class... Params>
    EventToken Subscribe(T* object, void (T::*method)(Params...)) {
        auto e = std::make_shared<Entry>();
        e->token = ++nextToken_;
        e->object = object;
        e->method = MethodKey(method);
        if constexpr (std::is_base_of_v<Object, T>) e->life = object->Life();
        e->fn = [object, method](Args... args) { (object->*method)(args...); };
        entries_.push_back(e);
        return e->token;
    }

    void Unsubscribe(EventToken token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->token == token) {
                entries_.erase(it);
                return;
            }
        }
    }

    template <class T, class... Params>
    void Unsubscribe(T* object, void (T::*method)(Params...)) {
        auto key = MethodKey(method);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if ((*it)->object == object && (*it)->method == key) {
                entries_.erase(std::next(it).base());
                return;
            }
        }
    }

    void Raise(Args... args) {
        if (entries_.empty()) return;
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (e->life && !e->life->alive) continue;
            e->fn(args...);
        }
    }

    bool HasListeners() const { return !entries_.empty(); }
    std::size_t ListenerCount() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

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
    std::vector<std::shared_ptr<Entry>> entries_;
    EventToken nextToken_ = 0;
};

}  // namespace engine
