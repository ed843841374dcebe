#pragma once
// Sequences: an authored list of steps on a scene object that runs once, step after step, each
// time the object is enabled. Steps fade interface elements, wait, switch objects, open panels and
// load or unload scenes. Each authored step names its kind: {"type": "WaitForSecondFloat", "_time": 0.5};
// a new kind registers with ENGINE_REGISTER_KIND(ISequence, TheStep).
#include <memory>
#include <vector>

#include "engine/content/kind_field.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class ISequence {
public:
    using KindRegistry = engine::Kinds<ISequence>;
    virtual ~ISequence() = default;
    virtual void Reflect(engine::Fields& f) {}
    virtual void Init() {}
    virtual engine::Routine Do() = 0;
};

class BaseSequence : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_sequences"
    const std::vector<std::unique_ptr<ISequence>>& Steps() const { return _sequences; }

protected:
    void OnEnable() override;

private:
    engine::Routine Run();
    std::vector<std::unique_ptr<ISequence>> _sequences;
};

// Runs a list of steps in order, each to its end.
engine::Routine RunSequence(const std::vector<std::unique_ptr<ISequence>>& steps);

}  // namespace game
