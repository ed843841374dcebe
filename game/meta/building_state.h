#pragma once
// The animated state of one building: not available, available to build, just built (its pieces
// pop in one after another), finished. The state is an integer so that other code sets it and the
// building applies it on its next frame.
#include <vector>

#include "engine/content/enum.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Animator;
class ParticleSystem;
}  // namespace engine

namespace game {

ENGINE_ENUM(BuildingState, Inactive = 0, Active = 1, Open = 2, Ready = 3)

class Builnding : public engine::Component {
public:
    using State = BuildingState;

    // "state", "anim", "builndingFX", "_popDuration", "_popStagger"
    void Reflect(engine::Fields& f) override;

    int state = int(State::Inactive);
    int stateOld = -1;

    BuildingState GetState() const { return BuildingState(state); }
    void SetState(BuildingState s) { state = int(s); }
    // Applies `state` now: the animator trigger of its name; "Open" also replays the effect and
    // pops the pieces in.
    void Switch();

    // Unclamped linear map of v from [in1, in2] to [out1, out2].
    static float remap(float v, float in1, float in2, float out1, float out2) {
        return (v - in1) * (out2 - out1) / (in2 - in1) + out1;
    }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void PopPieces();

    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::ParticleSystem> builndingFX;
    float _popDuration = 0.45f;  // seconds per piece
    float _popStagger = 0.12f;   // seconds between the starts of two pieces
    std::vector<std::pair<engine::Ref<engine::Entity>, engine::Vec3>> _pieces;  // children and their scale
};

}  // namespace game
