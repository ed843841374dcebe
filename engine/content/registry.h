/*
 * Holds the tables that turn a type's name or C++ type into a description with a factory. The
 * registration macros define a static registrar in the type's .cpp file, whose constructor adds
 * the type to the one Registry. Lookup by name serves creation from content; lookup by type_index
 * gets from an object back to its registered name.
 */
#pragma once
// Names of component and record types, so content can create them by their "type".
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class Record;

struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
};
struct RecordType {
    std::string name;
    std::type_index type;
    std::function<std::shared_ptr<Record>()> create;
};

class Registry {
public:
    static Registry& Get();
    void AddComponent(ComponentType t);
    void AddRecord(RecordType t);
    const ComponentType* FindComponent(std::string_view name) const;
    const ComponentType* FindComponent(std::type_index type) const;
    const RecordType* FindRecord(std::string_view name) const;
    const RecordType* FindRecord(std::type_index type) const;
    std::vector<std::string> ComponentNames() const;

private:
    // Entries are only appended. The maps below hold indices rather than pointers, so they stay
    // right when a vector reallocates.
    std::vector<ComponentType> components_;
    std::vector<RecordType> records_;
    std::unordered_map<std::string, std::size_t> componentByName_, recordByName_;
    std::unordered_map<std::type_index, std::size_t> componentByType_, recordByType_;
};

namespace detail {
template <class T>
struct ComponentRegistrar {
    // T must be complete here, derive from Component and have a default constructor.
    explicit ComponentRegistrar(const char* name) {
        Registry::Get().AddComponent({name, typeid(T), [] { return std::unique_ptr<Component>(new T()); }});
    }
};
template <class T>
struct RecordRegistrar {
    explicit RecordRegistrar(const char* name) {
        Registry::Get().AddRecord({name, typeid(T), [] { return std::shared_ptr<Record>(new T()); }});
    }
};
}  // namespace detail

}  // namespace engine

// Two steps, so that __COUNTER__ becomes its number before ## pastes it; each registration in a
// file then gets a variable name of its own.
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
// In the type's .cpp file, at namespace scope: ENGINE_REGISTER_COMPONENT(HideObjectObstacle)
#define ENGINE_REGISTER_COMPONENT(Type) \
    static ::engine::detail::ComponentRegistrar<Type> ENGINE_CONCAT(engine_component_registrar_, __COUNTER__)(#Type)
#define ENGINE_REGISTER_RECORD(Type) \
    static ::engine::detail::RecordRegistrar<Type> ENGINE_CONCAT(engine_record_registrar_, __COUNTER__)(#Type)
