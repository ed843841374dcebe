#pragma once
// The authored state machine of one figure (assets/anim/*.json, "type": "AnimatorController"):
// parameters, states with their clip facts and events, and transitions.
//
//   { "type": "AnimatorController", "entry": "Idle",
//     "parameters": [ { "name": "Run_Speed", "type": "Float", "default": 1 }, { "name": "Run", "type": "Trigger" } ],
//     "states": [ { "name": "Run", "clip": "Run", "length": 0.7, "loop": true, "speedParameter": "Run_Speed",
//                   "pose": "Run", "events": [ { "time": 0.5, "function": "Step" } ],
//                   "curves": { "BlinkFX": { "keys": [[0, 0], [1, 1]] } } } ],
//     "transitions": [ { "from": "Any", "to": "Run", "conditions": [ { "parameter": "Run" } ], "duration": 0.1 },
//                      { "from": "Punch", "to": "Idle", "exitTime": 0.9, "duration": 0.1 } ] }
//
// "from" is a state name or "Any". A transition fires when all its conditions hold and, with an
// "exitTime" (normalised, >= 0), once the source state passes that time. "duration" is in seconds.
// Curves run over the normalised time of one loop and write a float parameter of that name, or a
// channel of the animator's own transform: "scale", "scale.x|y|z", "position.x|y|z", "rotation.x|y|z".
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/record.h"

namespace engine {

ENGINE_ENUM(AnimatorParameterType, Float, Int, Bool, Trigger)
ENGINE_ENUM(AnimatorConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // bools: non-zero is true
    void Reflect(Fields& f) { f("name", name)("type", type)("default", defaultValue); }
};

struct AnimationEventDef {
    float time = 0;  // normalised, 0..1 within one loop
    std::string function;
    void Reflect(Fields& f) { f("time", time)("function", function); }
};

struct AnimatorStateDef {
    std::string name;
    std::string clip;   // clip name reported to the game; the state name when empty
    float length = 1;   // seconds of one loop at speed 1
    bool loop = false;
    float speed = 1;
    std::string speedParameter;  // float parameter multiplying the speed, optional
    std::string pose;            // procedural pose; the state name when empty
    std::vector<AnimationEventDef> events;
    std::map<std::string, AnimationCurve> curves;
    void Reflect(Fields& f) {
        f("name", name)("clip", clip)("length", length)("loop", loop)("speed", speed)("speedParameter", speedParameter)(
            "pose", pose)("events", events)("curves", curves);
    }
    const std::string& ClipName() const { return clip.empty() ? name : clip; }
    const std::string& PoseName() const { return pose.empty() ? name : pose; }
};

struct AnimatorConditionDef {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    void Reflect(Fields& f) { f("parameter", parameter)("mode", mode)("threshold", threshold); }
};

struct AnimatorTransitionDef {
    std::string from = "Any";
    std::string to;
    std::vector<AnimatorConditionDef> conditions;
    float exitTime = -1;  // < 0: no exit time
    float duration = 0.1f;
    float offset = 0;     // normalised start time in the destination
    bool canTransitionToSelf = false;  // Any-state transitions only
    void Reflect(Fields& f) {
        f("from", from)("to", to)("conditions", conditions)("exitTime", exitTime)("duration", duration)("offset", offset)(
            "canTransitionToSelf", canTransitionToSelf);
    }
};

class AnimatorController : public Record {
public:
    static constexpr int kAnyState = -1;

    std::string entry;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;

    // Reading validates names and builds the lookup tables; call Index() after filling by hand.
    void Reflect(Fields& f) override;
    // Rebuilds the lookup tables; returns "" or the first problem found.
    std::string Index();

    int StateIndex(const std::string& name) const;      // -1 when absent
    int ParameterIndex(const std::string& name) const;  // -1 when absent
    int EntryState() const { return entryIndex_; }
    // Resolved transitions: source state (or kAnyState), destination, parameter index per condition.
    struct Transition {
        int from, to;
        const AnimatorTransitionDef* def;
        std::vector<int> conditionParameters;
    };
    const std::vector<Transition>& AnyStateTransitions() const { return anyTransitions_; }
    const std::vector<Transition>& TransitionsFrom(int state) const { return stateTransitions_[state]; }

private:
    std::unordered_map<std::string, int> stateIndex_, parameterIndex_;
    int entryIndex_ = 0;
    std::vector<Transition> anyTransitions_;
    std::vector<std::vector<Transition>> stateTransitions_;
};

}  // namespace engine
