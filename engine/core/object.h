#pragma once
// Base of everything the engine creates and destroys (entities, components), and the weak
// reference other objects hold to it. A Ref reads null once its target has been destroyed.
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

struct ObjectLife {
    bool alive = true;
};

class Object {
public:
    Object() : life_(std::make_shared<ObjectLife>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }

    bool IsAlive() const { return life_->alive; }
    // True once Destroy was called (the object still lives until the end of the frame).
    bool IsDestroyRequested() const { return destroyRequested_; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }
    std::uint64_t InstanceId() const { return reinterpret_cast<std::uintptr_t>(life_.get()); }

protected:
    void MarkDead() { life_->alive = false; }

private:
    friend class World;
    std::shared_ptr<ObjectLife> life_;
    bool destroyRequested_ = false;
};

// Weak reference to an Object, or to an interface implemented by one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        life_.reset();
        if (!target) return;
        const Object* obj = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            obj = target;
        } else {
            obj = dynamic_cast<const Object*>(target);
        }
        if (obj) life_ = obj->Life();
        else ptr_ = nullptr;
    }

    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::shared_ptr<const ObjectLife> life_;
    T* ptr_ = nullptr;
};

}  // namespace engine
