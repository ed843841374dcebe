/*
 * Keeps component and record types in two vectors, with maps from name and from C++ type to an
 * index. The Add methods fill them, and the Find methods return a pointer into the vector, or
 * null.
 */
#include "engine/content/registry.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

Registry& Registry::Get() {
    // Built on first use, so registrars can run during static initialisation whatever the order of
    // the files.
    static Registry r;
    return r;
}

void Registry::AddComponent(ComponentType t) {
    if (componentByName_.count(t.name)) {
        Log::Error("component type \"" + t.name + "\" registered twice");
        return;
    }
    // The size before push_back is the new entry's index, and `t` is moved from last because both
    // maps still read it.
    componentByName_[t.name] = components_.size();
    componentByType_.emplace(t.type, components_.size());
    components_.push_back(std::move(t));
}

void Registry::AddRecord(RecordType t) {
    if (recordByName_.count(t.name)) {
        Log::Error("record type \"" + t.name + "\" registered twice");
        return;
    }
    recordByName_[t.name] = records_.size();
    recordByType_.emplace(t.type, records_.size());
    records_.push_back(std::move(t));
}

// The pointer aims into the vector, so a later AddComponent may invalidate it.
const ComponentType* Registry::FindComponent(std::string_view name) const {
    auto it = componentByName_.find(std::string(name));
    return it == componentByName_.end() ? nullptr : &components_[it->second];
}
const ComponentType* Registry::FindComponent(std::type_index type) const {
    auto it = componentByType_.find(type);
    return it == componentByType_.end() ? nullptr : &components_[it->second];
}
const RecordType* Registry::FindRecord(std::string_view name) const {
    auto it = recordByName_.find(std::string(name));
    return it == recordByName_.end() ? nullptr : &records_[it->second];
}
const RecordType* Registry::FindRecord(std::type_index type) const {
    auto it = recordByType_.find(type);
    return it == recordByType_.end() ? nullptr : &records_[it->second];
}

std::vector<std::string> Registry::ComponentNames() const {
    std::vector<std::string> n;
    for (auto& c : components_) n.push_back(c.name);
    // Registration order depends on the order of the files; sorting makes the list stable.
    std::sort(n.begin(), n.end());
    return n;
}

}  // namespace engine
