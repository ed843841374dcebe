/*
 * Turns an authored animation state machine from names into indices, so that transitions can be
 * followed by state and parameter number. Reading the record fills the four public lists and then
 * runs Index, which checks them and builds the private tables; a problem goes to the reading
 * context as an error. Index works in a fixed order, because speed parameters, the entry and the
 * transitions are resolved through the name maps built first.
 */
#include "engine/anim/animator_controller.h"

#include "engine/content/registry.h"

namespace engine {

ENGINE_REGISTER_RECORD(AnimatorController);

void AnimatorController::Reflect(Fields& f) {
    f("entry", entry)("parameters", parameters)("states", states)("transitions", transitions);
    if (!f.Reading()) return;
    std::string problem = Index();
    if (!problem.empty()) f.Context()->Error(problem);
}

std::string AnimatorController::Index() {
    stateIndex_.clear();
    parameterIndex_.clear();
    anyTransitions_.clear();
    // Every state gets a bucket, even one without outgoing transitions, so TransitionsFrom can
    // index by any valid state.
    stateTransitions_.assign(states.size(), {});
    if (states.empty()) return "a controller needs at least one state";
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name.empty()) return "state " + std::to_string(i) + " has no name";
        if (states[i].length <= 0) return "state \"" + states[i].name + "\" needs a positive length";
        if (!stateIndex_.emplace(states[i].name, int(i)).second) return "state \"" + states[i].name + "\" is defined twice";
    }
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (!parameterIndex_.emplace(parameters[i].name, int(i)).second)
            return "parameter \"" + parameters[i].name + "\" is defined twice";
    for (auto& s : states)
        if (!s.speedParameter.empty()) {
            int p = ParameterIndex(s.speedParameter);
            if (p < 0 || parameters[p].type != AnimatorParameterType::Float)
                return "state \"" + s.name + "\": speed parameter \"" + s.speedParameter + "\" is not a float parameter";
        }
    // With no entry named, the first state in the list is the entry.
    entryIndex_ = entry.empty() ? 0 : StateIndex(entry);
    if (entryIndex_ < 0) return "entry state \"" + entry + "\" does not exist";
    for (auto& t : transitions) {
        // The resolved entry points into `transitions`, so adding, removing or moving elements
        // there afterwards calls for a new Index().
        Transition r{kAnyState, StateIndex(t.to), &t, {}};
        if (r.to < 0) return "transition to unknown state \"" + t.to + "\"";
        if (t.from != "Any") {
            r.from = StateIndex(t.from);
            if (r.from < 0) return "transition from unknown state \"" + t.from + "\"";
        }
        // Indices are stored in the order of the conditions, so both lists can be walked together.
        for (auto& c : t.conditions) {
            int p = ParameterIndex(c.parameter);
            if (p < 0) return "transition " + t.from + " -> " + t.to + ": unknown parameter \"" + c.parameter + "\"";
            r.conditionParameters.push_back(p);
        }
        // With neither, nothing would hold the transition back. An exit time of 0 counts as one
        // and is accepted.
        if (t.conditions.empty() && t.exitTime < 0)
            return "transition " + t.from + " -> " + t.to + " has neither conditions nor an exit time";
        (r.from == kAnyState ? anyTransitions_ : stateTransitions_[r.from]).push_back(std::move(r));
    }
    return "";
}

int AnimatorController::StateIndex(const std::string& name) const {
    auto it = stateIndex_.find(name);
    return it == stateIndex_.end() ? -1 : it->second;
}

int AnimatorController::ParameterIndex(const std::string& name) const {
    auto it = parameterIndex_.find(name);
    return it == parameterIndex_.end() ? -1 : it->second;
}

}  // namespace engine
