#pragma once
// Named kinds of a base type, registered like components: each kind registers once in its own .cpp
// file, and code or content creates it by name or lists every kind (sequence steps, movement
// states). A base opts in by naming its registry, which also fixes the arguments its kinds are
// created with:
//
//   class ISequence { public: using KindRegistry = engine::Kinds<ISequence>; ... };
//   ENGINE_REGISTER_KIND(ISequence, WaitForSecondFloat);            // in the step's .cpp file
//   auto step = engine::Kinds<ISequence>::Create("WaitForSecondFloat");
//
// A kind that needs arguments registers its factory: ENGINE_REGISTER_KIND_WITH(BaseState, IdleState,
// [](const StateSetup& s) { return std::make_unique<IdleState>(s.player, ...); }). A field of type
// std::unique_ptr<Base> of an argument-free registry reads {"type": "KindName", ...its fields}.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

template <class Base, class... CreateArgs>
class Kinds {
public:
    using Factory = std::function<std::unique_ptr<Base>(CreateArgs...)>;
    struct Kind {
        std::string name;
        std::type_index type;
        Factory create;
    };

    static void Add(Kind kind) {
        for (auto& k : List())
            if (k.name == kind.name) return;  // registered twice: the first stays
        List().push_back(std::move(kind));
    }
    static const Kind* Find(std::string_view name) {
        for (auto& k : List())
            if (k.name == name) return &k;
        return nullptr;
    }
    static const Kind* Find(std::type_index type) {
        for (auto& k : List())
            if (k.type == type) return &k;
        return nullptr;
    }
    // The registered name of an object's own type; "" when its type is not registered.
    static const std::string& NameOf(const Base& object) {
        static const std::string none;
        const Kind* k = Find(std::type_index(typeid(object)));
        return k ? k->name : none;
    }
    // A new object of the named kind, or null.
    static std::unique_ptr<Base> Create(std::string_view name, CreateArgs... args) {
        const Kind* k = Find(name);
        return k ? k->create(args...) : nullptr;
    }
    // Every kind, in registration order (which is not ordered across files).
    static const std::vector<Kind>& All() { return List(); }
    static std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (auto& k : List()) n.push_back(k.name);
        return n;
    }

private:
    static std::vector<Kind>& List() {
        static std::vector<Kind> kinds;
        return kinds;
    }
};

namespace detail {
template <class Registry, class Type>
struct KindRegistrar;
template <class Base, class... Args, class Type>
struct KindRegistrar<Kinds<Base, Args...>, Type> {
    template <class F>
    KindRegistrar(const char* name, F factory) {
        Kinds<Base, Args...>::Add({name, typeid(Type), typename Kinds<Base, Args...>::Factory(std::move(factory))});
    }
    explicit KindRegistrar(const char* name)
        : KindRegistrar(name, [](Args... args) -> std::unique_ptr<Base> { return std::make_unique<Type>(args...); }) {}
};
}  // namespace detail

}  // namespace engine

#define ENGINE_KINDS_CONCAT_INNER(a, b) a##b
#define ENGINE_KINDS_CONCAT(a, b) ENGINE_KINDS_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_KIND(Base, Type)                                                            \
    static ::engine::detail::KindRegistrar<typename Base::KindRegistry, Type> ENGINE_KINDS_CONCAT( \
        engine_kind_registrar_, __COUNTER__)(#Type)
#define ENGINE_REGISTER_KIND_WITH(Base, Type, ...)                                                  \
    static ::engine::detail::KindRegistrar<typename Base::KindRegistry, Type> ENGINE_KINDS_CONCAT( \
        engine_kind_registrar_, __COUNTER__)(#Type, __VA_ARGS__)
