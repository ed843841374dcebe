#pragma once
// Sequences: an authored list of steps on a scene object that runs once, step after step, each
// time the object is enabled. Steps fade interface elements, wait, switch objects, open panels and
// load or unload scenes. Each authored step names its kind: {"type": "WaitForSecondFloat", "_time": 0.5}.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class ISequence {
public:
    virtual ~ISequence() = default;
    virtual void Reflect(engine::Fields& f) {}
    virtual const char* StepType() const = 0;
    virtual void Init() {}
    virtual engine::Routine Do() = 0;
};

// A new step of the named kind, or null.
std::unique_ptr<ISequence> CreateSequenceStep(std::string_view type);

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

namespace engine {
template <>
struct FieldCodec<std::unique_ptr<game::ISequence>> {
    static void Read(const Json& j, std::unique_ptr<game::ISequence>& v, ReadContext& c);
    static Json Write(const std::unique_ptr<game::ISequence>& v);
};
}  // namespace engine
