#pragma once
// The body's size: turns a size value (the owner's health) into the weights of the body mesh's
// grow and thin blend shapes and eases them there along the growth settings' curves. Used by the
// heroine and by the rivals.
#include <memory>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "game/core/enums.h"
#include "game/core/ass_grow_settings.h"

namespace engine {
class SkinnedMeshRenderer;
}

namespace game {

// Blend-shape indices of the body mesh.
inline constexpr int THIN_BLEND_SHAPE = 0;
inline constexpr int GROW_BLEND_SHAPE = 1;

// One easing of a blend shape toward a target weight. Begin is its first step; after that one Step
// per frame advances it by the physics step until its duration has passed.
class BlendShapeTimer {
public:
    // The first variant eases by the curve; the second adds the curve to a linear ease (a bounce).
    struct Rules {
        const AssGrowSettings* settings = nullptr;
        const engine::AnimationCurve* growCurve = nullptr;  // the growing curve in use
        StateAssGrow direction = StateAssGrow::None;
        bool firstVariant = true;
    };

    // False when the timer is over at once (a duration of 0 or less): nothing more is set.
    bool Begin(engine::SkinnedMeshRenderer& mesh, int shape, float targetWeight, const Rules& rules);
    // One later step; false once the duration has passed.
    bool Step(engine::SkinnedMeshRenderer& mesh, float fixedStep);

    float TargetWeight() const { return _target; }

private:
    Rules _rules;
    int _shape = GROW_BLEND_SHAPE;
    float _current = 0;  // weight of the shape when the timer began
    float _grow0 = 0;    // weight of the grow shape when the timer began
    float _target = 0;
    float _t = 0;
    float _duration = 0;
};

class AssGrow2 : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // A new size and the direction of the change (every health change of the owner).
    void Switch(float assSize, StateAssGrow stateAssGrow);
    // The fighters' size change: always eases the grow shape, with a bounce from half a step below.
    void SwitchFight(float assSize);
    // Drops the behind by half a size step and eases it back (the size upgrade).
    void BounceAss();
    // From now on growing follows the finish curve.
    void ReplaceFinishCurveGrow();

    float AssSize() const { return assSize; }
    void SetAssSize(float size) { assSize = size; }
    // The weight the latest timer eases toward (the running style reads it).
    float TargetBlendShapeWeight() const { return _blendShapeTimer.TargetWeight(); }
    float MaxAssSize() const;
    void SetMaxAssSize(float size);
    bool IsBlendShape() const { return _isBlendShape; }
    void SetIsBlendShape(bool on) { _isBlendShape = on; }
    StateAssGrow GetStateAssGrow() const { return _stateAssGrow; }
    bool IsTimerRunning() const { return _timer.IsRunning(); }
    const std::shared_ptr<const AssGrowSettings>& Settings() const { return _assGrowSettings; }
    void SetSettings(std::shared_ptr<const AssGrowSettings> settings);
    engine::SkinnedMeshRenderer* Mesh();

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void FindParts();
    void SetWeight(int shape, float weight);
    // If a timer runs: in the first variant it is finished at once (the grow shape jumps to its
    // target), in the second it is left where it is; then it is stopped.
    void SettleTimer(bool firstVariant);
    void StopTimer();
    void StartTimer(int shape, float targetWeight, bool firstVariant);
    engine::Routine RunTimer();

    std::shared_ptr<const AssGrowSettings> _assGrowSettings;
    const engine::AnimationCurve* scaleCurveDynamicGrow = nullptr;  // inside the shared record
    bool _finishCurve = false;
    StateAssGrow _stateAssGrow = StateAssGrow::None;
    float assSize = 0;
    float assSizeOld = -3;
    engine::Ref<engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    BlendShapeTimer _blendShapeTimer;
    engine::RoutineHandle _timer;
    bool _isBlendShape = true;
    engine::Ref<engine::Entity> hips, upLeg_L, upLeg_R, ass_L, ass_R;
    float lockAss = 0;
};

}  // namespace game
