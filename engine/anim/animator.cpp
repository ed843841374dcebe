/*
 * Plays the states of a controller on one entity: it moves a normalized time forward, sends the
 * events it passes, fades between states and writes curve values to the transform or to
 * parameters. Reset fills values_ in the order of the controller's parameters, so an index found
 * in the controller also serves values_, and a new controller needs a Reset. Advance drives a
 * step: time and events first, then either the running fade or, after the curves, the search for a
 * transition. Play, the cross-fades and transitions all end in Begin or StartFade, which set
 * current_ and next_.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/anim/animation_system.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animator);

namespace {
// The name getters return references, so the empty answer needs an object that outlives the call.
const std::string kEmpty;

// Calls f(k) for every loop k whose point k + at lies in [from, to).
template <class F>
void ForEachCrossing(float at, float from, float to, bool loop, F&& f) {
    // The range is half open: a point exactly at the end of one step is left to the next step,
    // which starts there, so it is neither missed nor sent twice.
    if (!loop) {
        if (at >= from && at < to) f();
        return;
    }
    // Starts at the first loop whose point is not before the range. With at 0.25 and a step from
    // 0.9 to 2.3, k starts at ceil(0.65) = 1, and the points 1.25 and 2.25 give two calls. If time
    // runs backwards there are none.
    for (float k = std::ceil(from - at); k + at < to; k += 1) f();
}
}  // namespace

void Animator::Reflect(Fields& f) {
    f("controller", controller_)("speed", speed)("unscaledTime", unscaledTime)("startState", startState)("startTime", startTime);
}

void Animator::Awake() { Reset(); }

void Animator::CheckContent(ContentCheck& check) const {
    if (!controller_) return;
    std::vector<std::string> seen;
    for (auto& state : controller_->states)
        for (auto& e : state.events) {
            // A function used by several events is checked once, and is reported under the first
            // state that names it.
            if (std::find(seen.begin(), seen.end(), e.function) != seen.end()) continue;
            seen.push_back(e.function);
            check.Handler("controller", GetEntity(), e.function, "animation event",
                          controller_->AssetPath() + ", state \"" + state.name + "\"");
        }
}

void Animator::OnEnable() {
    if (auto* s = World::Get().GetSystem<AnimationSystem>()) {
        s->Add(this);
        // Remembers that the registration took place, so OnDisable skips the removal when no
        // system was there to add to.
        registered_ = true;
    }
}

void Animator::OnDisable() {
    if (!registered_) return;
    // Allows for there being no current world any more; the flag is cleared in either case.
    if (auto* w = World::Current())
        if (auto* s = w->GetSystem<AnimationSystem>()) s->Remove(this);
    registered_ = false;
}

// Parameter values and a running fade do not survive this call, even when the same controller is
// passed again.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    controller_ = std::move(c);
    Reset();
}

void Animator::Reset() {
    values_.clear();
    current_ = next_ = {};
    if (!controller_) return;
    for (auto& p : controller_->parameters) {
        Value v;
        // One default fills the three forms of the value: 2.7 gives 2.7, 2 and true. A trigger
        // starts unset whatever its default.
        v.f = p.defaultValue;
        v.i = int(p.defaultValue);
        v.b = p.type != AnimatorParameterType::Trigger && p.defaultValue != 0;
        values_.push_back(v);
    }
    // An empty startState quietly means the controller's entry state; an unknown one falls back to
    // it with a warning.
    int first = startState.empty() ? -1 : controller_->StateIndex(startState);
    if (!startState.empty() && first < 0) Warn("unknown state", startState);
    Begin(first >= 0 ? first : controller_->EntryState(), startTime);
}

void Animator::Warn(const std::string& what, const std::string& name) const {
    // Shared by all animators and keyed without the entity, so many entities with the same
    // controller log a problem once, with the path of the first.
    static std::unordered_set<std::string> warned;
    std::string source = controller_ ? controller_->AssetPath() : std::string("(no controller)");
    if (!warned.insert(source + "\n" + what + "\n" + name).second) return;
    Log::Warning("Animator " + GetEntity().Path() + " (" + source + "): " + what + " \"" + name + "\"");
}

// Gives -1, on which the setters do nothing and the getters return false or 0. A wrong type counts
// as a failure too: SetFloat on an Int parameter warns and changes nothing.
int Animator::Param(const std::string& name, AnimatorParameterType type) const {
    int i = controller_ ? controller_->ParameterIndex(name) : -1;
    if (i < 0) {
        Warn("unknown parameter", name);
        return -1;
    }
    if (controller_->parameters[i].type != type) {
        Warn("parameter is not a " + EnumName(type), name);
        return -1;
    }
    // Not awake yet (its entity has never been active): the parameters start from their defaults
    // when it wakes, so a value set before then is dropped rather than written out of range.
    if (i >= int(values_.size())) return -1;
    return i;
}

bool Animator::HasParameter(const std::string& name) const {
    return controller_ && controller_->ParameterIndex(name) >= 0;
}

// Unlike GetFloat, this gives no warning for a missing or differently typed parameter, and leaves
// out untouched.
bool Animator::TryGetFloat(const std::string& name, float& out) const {
    int i = controller_ ? controller_->ParameterIndex(name) : -1;
    if (i < 0 || controller_->parameters[i].type != AnimatorParameterType::Float) return false;
    out = values_[i].f;
    return true;
}

bool Animator::TryGetInteger(const std::string& name, int& out) const {
    int i = controller_ ? controller_->ParameterIndex(name) : -1;
    if (i < 0 || controller_->parameters[i].type != AnimatorParameterType::Int) return false;
    out = values_[i].i;
    return true;
}

// Stays set until a transition that tests it fires, ResetTrigger is called or the animator is
// reset. Transitions are not tried during a fade, so a trigger set then waits for the fade to end.
void Animator::SetTrigger(const std::string& name) {
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = Param(name, AnimatorParameterType::Trigger); i >= 0) values_[i].b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Param(name, AnimatorParameterType::Bool); i >= 0) values_[i].b = value;
}
bool Animator::GetBool(const std::string& name) const {
    int i = Param(name, AnimatorParameterType::Bool);
    return i >= 0 && values_[i].b;
}
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Param(name, AnimatorParameterType::Int); i >= 0) values_[i].i = value;
}
int Animator::GetInteger(const std::string& name) const {
    int i = Param(name, AnimatorParameterType::Int);
    return i >= 0 ? values_[i].i : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = Param(name, AnimatorParameterType::Float); i >= 0) values_[i].f = value;
}
float Animator::GetFloat(const std::string& name) const {
    int i = Param(name, AnimatorParameterType::Float);
    return i >= 0 ? values_[i].f : 0.0f;
}

// Makes the state current at once and drops any fade. The time counts in state lengths, so 2.25 in
// a looping state is a quarter into its third round; negative times become 0.
void Animator::Begin(int state, float normalizedTime) {
    current_ = {state, std::max(0.0f, normalizedTime)};
    next_ = {};
    fadeElapsed_ = fadeDuration_ = 0;
}

void Animator::Play(const std::string& state, int, float normalizedTime) {
    int s = controller_ ? controller_->StateIndex(state) : -1;
    if (s < 0) return Warn("unknown state", state);
    Begin(s, normalizedTime);
}

void Animator::CrossFade(const std::string& state, float normalizedDuration, int layer, float offset) {
    float length = current_.state >= 0 ? controller_->states[current_.state].length : 0;
    CrossFadeInFixedTime(state, normalizedDuration * length, layer, offset);
}

void Animator::CrossFadeInFixedTime(const std::string& state, float seconds, int, float offset) {
    int s = controller_ ? controller_->StateIndex(state) : -1;
    if (s < 0) return Warn("unknown state", state);
    StartFade(s, seconds, offset);
}

// A fade begun during another replaces its target and starts again from current_. Durations of
// zero or less go to Begin, so fadeDuration_ is above zero whenever next_ holds a state, and
// BlendWeight can divide by it.
void Animator::StartFade(int state, float seconds, float offset) {
    if (seconds <= 0 || current_.state < 0) return Begin(state, offset);
    next_ = {state, std::max(0.0f, offset)};
    fadeElapsed_ = 0;
    fadeDuration_ = seconds;
}

float Animator::BlendWeight() const {
    if (next_.state < 0) return 0;
    return Math::Clamp01(fadeElapsed_ / fadeDuration_);
}

// During a fade this is still the state being left.
const std::string& Animator::CurrentStateName() const {
    return current_.state >= 0 ? controller_->states[current_.state].name : kEmpty;
}

const std::string& Animator::CurrentClipName() const {
    return current_.state >= 0 ? controller_->states[current_.state].ClipName() : kEmpty;
}

float Animator::StateSpeed(int state) const {
    auto& s = controller_->states[state];
    float v = s.speed * speed;
    if (!s.speedParameter.empty()) v *= values_[controller_->ParameterIndex(s.speedParameter)].f;
    return v / s.length;
}

void Animator::FireEvents(const Playing& p, float from, float to) {
    auto playing = controller_;  // a handler may swap the controller
    // Stays valid while handlers run because the local pointer above keeps the old controller
    // alive. A handler that merely changes the state does not stop the remaining events of this
    // one.
    auto& s = playing->states[p.state];
    for (auto& e : s.events) {
        ForEachCrossing(e.time, from, to, s.loop, [&] {
            if (!ComponentEvents::SendMessage(GetEntity(), e.function)) Warn("no handler for animation event", e.function);
        });
        if (controller_ != playing) return;
    }
}

// All conditions must hold; an empty list passes, which lets a transition depend on its exit time
// alone.
bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    for (std::size_t i = 0; i < t.def->conditions.size(); ++i) {
        auto& c = t.def->conditions[i];
        const Value& v = values_[t.conditionParameters[i]];
        AnimatorParameterType type = controller_->parameters[t.conditionParameters[i]].type;
        float x = type == AnimatorParameterType::Float ? v.f : float(v.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
            case AnimatorConditionMode::Less: ok = x < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = x == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = x != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// Any-state transitions come before the state's own, and in both lists the first match wins, so
// their order is their priority.
bool Animator::TryTransitions(float previousTime) {
    auto fire = [&](const AnimatorController::Transition& t) {
        // Clears just the triggers this transition tested; others remain set for a later one.
        for (std::size_t i = 0; i < t.def->conditions.size(); ++i)
            if (controller_->parameters[t.conditionParameters[i]].type == AnimatorParameterType::Trigger)
                values_[t.conditionParameters[i]].b = false;
        StartFade(t.to, t.def->duration, t.def->offset);
    };
    for (auto& t : controller_->AnyStateTransitions()) {
        // Without this, a condition that stays true would restart the state on each step.
        if (t.to == current_.state && !t.def->canTransitionToSelf) continue;
        if (ConditionsHold(t)) {
            fire(t);
            return true;
        }
    }
    bool loop = controller_->states[current_.state].loop;
    for (auto& t : controller_->TransitionsFrom(current_.state)) {
        float exit = t.def->exitTime;
        // A negative exit time means that the transition does not wait for one.
        if (exit >= 0) {
            bool reached = false;
            // In a loop an exit below 1 comes round again each time: 0.75 is reached by a step
            // from 1.7 to 1.8. The conditions must hold in that very step, whereas in the other
            // case the exit stays reached and they may come true later. The small addition lets a
            // step that lands exactly on the exit count.
            if (loop && exit < 1) ForEachCrossing(exit, previousTime, current_.time + 1e-6f, true, [&] { reached = true; });
            else reached = current_.time >= exit;
            if (!reached) continue;
        }
        if (ConditionsHold(t)) {
            fire(t);
            return true;
        }
    }
    return false;
}

void Animator::Advance(float dt) {
    if (!controller_ || current_.state < 0) return;
    auto playing = controller_;  // an event handler may swap the controller: then this step ends
    float previous = current_.time;
    current_.time += dt * StateSpeed(current_.state);
    FireEvents(current_, previous, current_.time);
    if (controller_ != playing) return;
    if (next_.state >= 0) {
        float before = next_.time;
        next_.time += dt * StateSpeed(next_.state);
        FireEvents(next_, before, next_.time);
        if (controller_ != playing) return;
        // Adds plain dt, so the state and animator speeds do not change how long a fade lasts.
        fadeElapsed_ += dt;
        // The state is tested again because an event handler may have ended the fade with Play.
        // The incoming state keeps the time it reached, so its motion carries on without a jump.
        if (next_.state >= 0 && fadeElapsed_ >= fadeDuration_) Begin(next_.state, next_.time);
        ApplyCurves();
        return;
    }
    // The leaving state's curves land on their value at the exit before the next state takes over.
    ApplyCurves();
    if (TryTransitions(previous)) ApplyCurves();
}

void Animator::ApplyCurves() {
    auto& cur = controller_->states[current_.state];
    const AnimatorStateDef* nxt = next_.state >= 0 ? &controller_->states[next_.state] : nullptr;
    if (cur.curves.empty() && (!nxt || nxt->curves.empty())) return;
    // Looping time wraps and other time stops at the end: 2.25 becomes 0.25 in a loop and 1
    // otherwise.
    auto local = [](const AnimatorStateDef& s, float t) { return s.loop ? t - std::floor(t) : Math::Clamp01(t); };
    float w = BlendWeight();
    auto apply = [&](const std::string& channel, float v) {
        Transform& tr = GetTransform();
        // Takes the index of the dot: for "position.y" that is 8, and the letter after it gives
        // 'y' - 'x' = 1. A name that ends too early gives -1.
        auto axis = [&](std::size_t at) { return channel.size() > at + 1 ? channel[at + 1] - 'x' : -1; };
        if (channel.rfind("scale", 0) == 0) {
            // Reads the whole vector and changes one part, so separate curves for x and y add up.
            // Without a valid axis the value scales all three.
            Vec3 s = tr.LocalScale();
            if (int a = axis(5); a >= 0 && a < 3) s[a] = v;
            else s = Vec3(v);
            tr.SetLocalScale(s);
        } else if (channel.rfind("position.", 0) == 0) {
            Vec3 p = tr.LocalPosition();
            if (int a = axis(8); a >= 0 && a < 3) p[a] = v;
            tr.SetLocalPosition(p);
        } else if (channel.rfind("rotation.", 0) == 0) {
            Vec3 e = tr.LocalEulerAngles();
            if (int a = axis(8); a >= 0 && a < 3) e[a] = v;
            tr.SetLocalEulerAngles(e);
        } else if (int p = controller_->ParameterIndex(channel); p >= 0) {
            // Advance applies the curves before it looks for a transition, so conditions in the
            // same step already see this value.
            values_[p].f = v;
        }
    };
    for (auto& [channel, curve] : cur.curves) {
        float v = curve.Evaluate(local(cur, current_.time));
        // A channel that both states drive is blended; one that only the leaving state drives
        // keeps its full value until the fade ends.
        if (nxt)
            if (auto it = nxt->curves.find(channel); it != nxt->curves.end())
                v = Math::Lerp(v, it->second.Evaluate(local(*nxt, next_.time)), w);
        apply(channel, v);
    }
    // Channels found only in the incoming state are applied unweighted from the start of the fade.
    if (nxt)
        for (auto& [channel, curve] : nxt->curves)
            if (!cur.curves.count(channel)) apply(channel, curve.Evaluate(local(*nxt, next_.time)));
}

}  // namespace engine
