/*
 * Keeps one program-wide table of type test, name and function, and scans it for each request.
 * Sending calls the first matching entry on each active component, while the queries run the same
 * test and call nothing. ContentCheck uses those queries to report authored names that the target
 * does not answer. Entries must be added before a send or check that relies on them.
 */
#include "engine/content/handlers.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/entity.h"

namespace engine {

namespace {
struct Entry {
    Handlers::Accepts accepts;
    std::string name;
    Handlers::Call call;
};
// Built on first use, so registrars running during static initialization can add entries whatever
// order the source files initialize in.
std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}
}  // namespace

void Handlers::Add(Accepts accepts, std::string name, Call call) {
    Table().push_back({accepts, std::move(name), std::move(call)});
}

bool Handlers::Answers(const Component& c, std::string_view name) {
    for (auto& e : Table())
        if (e.name == name && e.accepts(c)) return true;
    return false;
}

// Disabled components count here, though Send skips them, so true does not promise that a send
// will be handled.
bool Handlers::Answers(const Entity& e, std::string_view name) {
    for (auto& c : e.Components())
        if (!c->IsDestroyRequested() && Answers(*c, name)) return true;
    return false;
}

bool Handlers::Send(Entity& e, std::string_view name) {
    bool handled = false;
    // By index: a handler may add components to its own entity.
    for (std::size_t i = 0; i < e.Components().size(); ++i) {
        Component* c = e.Components()[i].get();
        // Tested on reaching each component, so one that an earlier handler disabled is skipped.
        if (!c->IsActiveAndEnabled()) continue;
        for (auto& entry : Table())
            if (entry.name == name && entry.accepts(*c)) {
                entry.call(*c);
                handled = true;
                // When a base and a derived type both register a name, the entry added first wins.
                break;  // a name answers once per component
            }
    }
    return handled;
}

std::vector<std::string> Handlers::NamesOf(const Component& c) {
    std::vector<std::string> names;
    for (auto& e : Table())
        if (e.accepts(c)) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    // unique drops only adjacent repeats, hence the sort first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> Handlers::NamesOn(const Entity& e) {
    std::vector<std::string> names;
    for (auto& c : e.Components()) {
        auto n = NamesOf(*c);
        names.insert(names.end(), n.begin(), n.end());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void ContentCheck::Error(std::string_view field, const std::string& message) const {
    if (report_) report_(file_ + ": " + path_ + "/" + std::string(field) + ": " + message);
}

void ContentCheck::Handler(std::string_view field, const Entity& target, const std::string& name,
                           std::string_view what, std::string_view where) const {
    // An empty name is reported without a lookup.
    if (!name.empty() && Handlers::Answers(target, name)) return;
    auto known = Handlers::NamesOn(target);
    std::string list;
    for (auto& n : known) list += (list.empty() ? "" : ", ") + n;
    Error(field, std::string(what) + " \"" + name + "\"" + (where.empty() ? "" : " (" + std::string(where) + ")") +
                     " has no handler on \"" + target.Name() + "\" (" +
                     (known.empty() ? std::string("it answers none") : "it answers: " + list) + ")");
}

}  // namespace engine
