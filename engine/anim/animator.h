#pragma once
// Plays an AnimatorController on its entity: parameters addressed by name, transitions, cross-fades
// and animation events. Advanced by the animator system after Update (PostUpdate phase); events call
// the handler of that name on the components of this entity (OnMessage). Names the controller does
// not know are ignored with one warning per controller and name.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

class Animator : public Component {
public:
    void Reflect(Fields& f) override;

    float speed = 1;
    bool unscaledTime = false;
    std::string startState;  // begins here instead of the controller's entry (crowds, showcases)
    float startTime = 0;     // normalised time in the first state

    // Replaces the controller and starts it over (parameters at their defaults, the first state).
    void SetController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* Controller() const { return controller_.get(); }

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    bool HasParameter(const std::string& name) const;
    // Quiet reads for optional parameters: false (and no warning) when the controller lacks them.
    bool TryGetFloat(const std::string& name, float& out) const;
    bool TryGetInteger(const std::string& name, int& out) const;

    // Layer 0 is the only layer; other layer numbers are treated as 0 (-1 = default layer).
    // Jumps to the state at `normalizedTime` (0 when negative), cancelling any cross-fade.
    void Play(const std::string& state, int layer = -1, float normalizedTime = -1);
    // Fades from the current state into `state` over `normalizedDuration` of the current state's
    // length; the destination starts at `normalizedTimeOffset`.
    void CrossFade(const std::string& state, float normalizedDuration, int layer = -1, float normalizedTimeOffset = 0);
    void CrossFadeInFixedTime(const std::string& state, float seconds, int layer = -1, float normalizedTimeOffset = 0);

    // Layer 0 facts.
    const std::string& CurrentStateName() const;
    const std::string& CurrentClipName() const;  // "" without a controller
    float NormalizedTime() const { return current_.time; }  // grows past 1 while playing on
    bool IsInTransition() const { return next_.state >= 0; }
    bool IsInState(const std::string& name) const { return CurrentStateName() == name; }

    // What a pose evaluator needs: the playing state(s) and the blend weight of the next one.
    struct Playing {
        int state = -1;
        float time = 0;  // normalised, unwrapped
    };
    const Playing& Current() const { return current_; }
    const Playing& Next() const { return next_; }
    float BlendWeight() const;  // 0 = only current, 1 = only next

    // One step of `dt` seconds (called by the animator system).
    void Advance(float dt);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Every event of the controller must name a handler of this entity's components.
    void CheckContent(ContentCheck& check) const override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    int Param(const std::string& name, AnimatorParameterType type) const;
    void Reset();
    void Warn(const std::string& what, const std::string& name) const;
    void Begin(int state, float normalizedTime);
    void StartFade(int state, float seconds, float offset);
    bool TryTransitions(float previousTime);
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    void FireEvents(const Playing& p, float from, float to);
    void ApplyCurves();
    float StateSpeed(int state) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    Playing current_, next_;
    float fadeElapsed_ = 0, fadeDuration_ = 0;
    bool registered_ = false;
};

}  // namespace engine
