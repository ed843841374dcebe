#pragma once
// Operations that content reaches by name (button messages, animation events): each component type
// registers its handlers once, next to its type registration, with the function each one calls.
// Sending a name calls it on every active component of an entity that has it; the template builder
// checks every authored name against its target, so a misspelt one fails the load (and the content
// checker) instead of leaving a control that does nothing.
//
//   ENGINE_REGISTER_HANDLERS(RateUsPanel, {"GoURL", &RateUsPanel::GoURL}, {"OnClickBack", &RateUsPanel::OnClickBack});
//   engine::Handlers::Send(panelEntity, "GoURL");                   // true when someone answered
//   void CheckContent(engine::ContentCheck& c) const override { c.Handler("_message", *target, _message); }
//
// Handlers registered for a base type answer for every type derived from it.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Component;
class Entity;

class Handlers {
public:
    using Call = std::function<void(Component&)>;
    using Accepts = bool (*)(const Component&);

    // Calls handler `name` on every active and enabled component of `e` that has it, in component
    // order; true if any did.
    static bool Send(Entity& e, std::string_view name);
    static bool Answers(const Component& c, std::string_view name);
    static bool Answers(const Entity& e, std::string_view name);
    // Handler names, sorted and without repeats: of one component, and of all components of an entity.
    static std::vector<std::string> NamesOf(const Component& c);
    static std::vector<std::string> NamesOn(const Entity& e);

    static void Add(Accepts accepts, std::string name, Call call);
};

// Where the template builder reports what Component::CheckContent finds: errors read
// "file: /json/path/field: message", like every other content error.
class ContentCheck {
public:
    using Report = std::function<void(const std::string& error)>;
    ContentCheck(std::string file, std::string componentPath, Report report)
        : file_(std::move(file)), path_(std::move(componentPath)), report_(std::move(report)) {}

    const std::string& File() const { return file_; }
    void Error(std::string_view field, const std::string& message) const;
    // Reports `field` unless a component of `target` answers `name`; the error lists the names
    // the target does answer. `what` says what the name is ("message", "animation event") and
    // `where` where it was written, when that is not the field itself.
    void Handler(std::string_view field, const Entity& target, const std::string& name,
                 std::string_view what = "message", std::string_view where = {}) const;

private:
    std::string file_, path_;
    Report report_;
};

namespace detail {
template <class T>
struct HandlerEntry {
    HandlerEntry(const char* n, void (T::*method)()) : name(n), call([method](T& t) { (t.*method)(); }) {}
    template <class F>
        requires std::is_invocable_v<F, T&>
    HandlerEntry(const char* n, F f) : name(n), call(std::move(f)) {}
    const char* name;
    std::function<void(T&)> call;
};

template <class T>
struct HandlerRegistrar {
    HandlerRegistrar(std::initializer_list<HandlerEntry<T>> entries) {
        for (auto& e : entries) {
            auto call = e.call;
            Handlers::Add([](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; }, e.name,
                          [call](Component& c) { call(dynamic_cast<T&>(c)); });
        }
    }
};
}  // namespace detail

}  // namespace engine

#define ENGINE_HANDLERS_CONCAT_INNER(a, b) a##b
#define ENGINE_HANDLERS_CONCAT(a, b) ENGINE_HANDLERS_CONCAT_INNER(a, b)
// In the type's .cpp file, at namespace scope. Entries: {"Name", &Type::Method} or
// {"Name", [](Type& t) { ... }}.
#define ENGINE_REGISTER_HANDLERS(Type, ...)                                                     \
    static ::engine::detail::HandlerRegistrar<Type> ENGINE_HANDLERS_CONCAT(engine_handlers_, \
                                                                         __COUNTER__)({__VA_ARGS__})
