/*
 * Turns a size into blend-shape weights and eases the mesh toward them, and blends two body parts
 * between leg and hip rotation each frame. Switch, SwitchFight and BounceAss first set a starting
 * weight, then call StartTimer, whose Begin samples the mesh; that order decides where the ease
 * starts. RunTimer then steps the single BlendShapeTimer at each frame's end. All eases share that
 * one timer state, so a new one has to stop the old one first.
 */
#include "game/growth/ass_grow2.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(AssGrow2);

namespace {
// The first variant eases toward the target and never goes past this weight; the second adds the
// curve's bounce on top and may use the mesh's whole range.
constexpr float FIRST_VARIANT_MAX_WEIGHT = 350;
constexpr float SECOND_VARIANT_MAX_WEIGHT = 400;
}  // namespace

bool BlendShapeTimer::Begin(engine::SkinnedMeshRenderer& mesh, int shape, float targetWeight, const Rules& rules) {
    _rules = rules;
    _shape = shape;
    _t = 0;
    _current = mesh.GetBlendShapeWeight(shape);
    _grow0 = mesh.GetBlendShapeWeight(GROW_BLEND_SHAPE);
    // Stored before the duration is judged, so TargetWeight reports the new target even when Begin
    // returns false.
    _target = targetWeight;
    _duration = rules.direction == StateAssGrow::Down ? rules.settings->DurationCorutineGrowDown()
                                                      : rules.settings->DurationCorutineGrowUp();
    // Step divides by the duration, so it may run only after Begin has returned true.
    return _duration > 0;
}

// The first variant uses the curve value as the lerp factor, so a value of 1.1 between 100 and 200
// gives 210. The second adds it to a linear ease: halfway, a value of 30 gives 30 + 150 = 180. The
// weight is written before the end is tested, so the step that passes the duration still counts.
bool BlendShapeTimer::Step(engine::SkinnedMeshRenderer& mesh, float fixedStep) {
    _t += fixedStep;
    const float ratio = _t / _duration;
    float c;
    if (_rules.direction == StateAssGrow::Down) {
        c = _rules.settings->ScaleCurveDynamicThin().Evaluate(ratio);
        // Negated because the second variant adds the value to the weight: a positive thin curve
        // then dips below the linear ease.
        if (!_rules.firstVariant) c = -c;
    } else {
        // Any direction but Down lands here. Without a curve the constant 1 puts the first variant
        // on its target at the first step.
        c = _rules.growCurve ? _rules.growCurve->Evaluate(ratio) : 1.0f;
    }
    if (_rules.firstVariant) {
        mesh.SetBlendShapeWeight(_shape,
                                 std::clamp(engine::Math::LerpUnclamped(_current, _target, c), 0.0f,
                                            FIRST_VARIANT_MAX_WEIGHT));
    } else {
        // The last physics step may pass the duration; the ease itself stops at its target so the
        // shape comes to rest exactly there once the bounce curve is back at 0.
        const float ease = std::min(ratio, 1.0f);
        mesh.SetBlendShapeWeight(_shape, std::clamp(c + engine::Math::LerpUnclamped(_current, _target, ease), 0.0f,
                                                    SECOND_VARIANT_MAX_WEIGHT));
        // A thin-shape ease in the second variant also fades the grow shape out, from its weight
        // at Begin to 0, so the two shapes cross over together.
        if (_shape == THIN_BLEND_SHAPE)
            mesh.SetBlendShapeWeight(GROW_BLEND_SHAPE,
                                     std::clamp(c + engine::Math::LerpUnclamped(_grow0, 0.0f, ease), 0.0f,
                                                SECOND_VARIANT_MAX_WEIGHT));
    }
    return _t < _duration;
}

void AssGrow2::Reflect(engine::Fields& f) {
    f("_assGrowSettings", _assGrowSettings)("skinnedMeshRenderer", skinnedMeshRenderer)(
        "_isBlendShape", _isBlendShape)("hips", hips)("upLeg_L", upLeg_L)("upLeg_R", upLeg_R)("ass_L", ass_L)(
        "ass_R", ass_R)("lockAss", lockAss);
}

// Set up when created rather than on the first frame: rivals are switched to their size right after
// they are placed, before their first frame.
void AssGrow2::Awake() {
    // A negative start makes a first Switch(0) take the back-from-thin branch, which zeroes the
    // grow shape.
    assSizeOld = -3;
    SetSettings(_assGrowSettings);
    FindParts();
}

// The curve pointer points into the settings record, so it is picked again whenever the record or
// the finish flag changes, and is null while there is no record.
void AssGrow2::SetSettings(std::shared_ptr<const AssGrowSettings> settings) {
    _assGrowSettings = std::move(settings);
    scaleCurveDynamicGrow = nullptr;
    if (!_assGrowSettings) return;
    scaleCurveDynamicGrow = _finishCurve ? &_assGrowSettings->ScaleCurveFinishDynamicGrow()
                                         : &_assGrowSettings->ScaleCurveDynamicGrow();
}

void AssGrow2::FindParts() {
    if (skinnedMeshRenderer) return;
    if (auto* figure = GetComponentInChildren<engine::BodyFigure>(true)) skinnedMeshRenderer = figure->Body();
    if (!skinnedMeshRenderer) skinnedMeshRenderer = GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
}

// Searches again while the reference is empty, so a body that appears after Awake is still found.
engine::SkinnedMeshRenderer* AssGrow2::Mesh() {
    if (!skinnedMeshRenderer) FindParts();
    return skinnedMeshRenderer.Get();
}

float AssGrow2::MaxAssSize() const { return _assGrowSettings ? _assGrowSettings->MaxAssSize() : 0.0f; }

// The record is shared on purpose: every body that reads it sees the new maximum.
void AssGrow2::SetMaxAssSize(float size) {
    if (_assGrowSettings) std::const_pointer_cast<AssGrowSettings>(_assGrowSettings)->SetMaxAssSize(size);
}

void AssGrow2::Update() {
    if (!_isBlendShape || !hips) return;
    const engine::Quat hipsRotation = hips->GetTransform().Rotation();
    // lockAss is the blend: 0 follows the upper leg, 1 follows the hips. The left side aims at the
    // hips turned by 180 degrees.
    if (upLeg_R && ass_R)
        ass_R->GetTransform().SetRotation(
            engine::Math::Slerp(upLeg_R->GetTransform().Rotation(), hipsRotation, lockAss));
    if (upLeg_L && ass_L)
        ass_L->GetTransform().SetRotation(engine::Math::Slerp(
            upLeg_L->GetTransform().Rotation(), hipsRotation * engine::Math::AngleAxis(180, engine::Math::Right),
            lockAss));
}

void AssGrow2::OnDisable() { _timer = {}; }

void AssGrow2::SetWeight(int shape, float weight) {
    if (auto* mesh = Mesh()) mesh->SetBlendShapeWeight(shape, weight);
}

void AssGrow2::StopTimer() {
    if (_timer) StopRoutine(_timer);
    _timer = {};
}

void AssGrow2::SettleTimer(bool firstVariant) {
    if (!_timer) return;
    if (firstVariant) SetWeight(GROW_BLEND_SHAPE, _blendShapeTimer.TargetWeight());
    StopTimer();
}

// The rules are copied into the timer, so a curve changed later affects the next ease and not the
// running one. Without a mesh or settings the old timer is stopped and none starts.
void AssGrow2::StartTimer(int shape, float targetWeight, bool firstVariant) {
    StopTimer();
    auto* mesh = Mesh();
    if (!mesh || !_assGrowSettings) return;
    const BlendShapeTimer::Rules rules{_assGrowSettings.get(), scaleCurveDynamicGrow, _stateAssGrow, firstVariant};
    if (_blendShapeTimer.Begin(*mesh, shape, targetWeight, rules)) _timer = StartRoutine(RunTimer());
}

engine::Routine AssGrow2::RunTimer() {
    for (;;) {
        // Waiting first means that an ease replaced within the same call never takes a step. Each
        // frame adds one physics step: at 0.02 a duration of 0.5 takes about 25 frames, whatever
        // the frame rate.
        co_await engine::EndOfFrame{};
        auto* mesh = Mesh();
        if (!mesh || !_blendShapeTimer.Step(*mesh, engine::Time::FixedDeltaTime())) break;
    }
    _timer = {};
}

// Negative sizes drive the thin shape, the others the grow shape. While blend shapes are off or
// settings are missing, the call is dropped and the size is not stored.
void AssGrow2::Switch(float s, StateAssGrow direction) {
    if (!_isBlendShape || !_assGrowSettings) return;
    const AssGrowSettings& settings = *_assGrowSettings;
    const bool first = Saves::IsGrowAssFirstValue();
    assSize = s;
    _stateAssGrow = direction;

    if (s == assSizeOld) {
        // She ate at her limit or a damage was clamped: show the change anyway.
        if (s >= 0) {
            SetWeight(GROW_BLEND_SHAPE, settings.GrowWeight(s - 0.5f));
            SettleTimer(first);
            StartTimer(GROW_BLEND_SHAPE, settings.GrowWeight(s), first);
        } else {
            SetWeight(THIN_BLEND_SHAPE, settings.ThinWeight(s + 1));
            StopTimer();
            StartTimer(THIN_BLEND_SHAPE, settings.ThinWeight(s), first);
        }
    }

    if (s < 0) {
        // Zeroed before StartTimer, so the thin shape always eases up from 0, even when going from
        // -1 to -2.
        SetWeight(THIN_BLEND_SHAPE, 0);
        StopTimer();
        StartTimer(THIN_BLEND_SHAPE, settings.ThinWeight(s), first);
    } else if (s == 0 && assSizeOld < 0) {
        // Back from thin to normal.
        SetWeight(GROW_BLEND_SHAPE, 0);
        StopTimer();
        StartTimer(THIN_BLEND_SHAPE, 0, first);
    } else {
        SetWeight(THIN_BLEND_SHAPE, 0);
        SettleTimer(first);
        StartTimer(GROW_BLEND_SHAPE, settings.GrowWeight(s), first);
    }
    assSizeOld = s;
}

// Leaves assSizeOld and the direction as the last Switch set them; that direction still picks the
// curve and duration here.
void AssGrow2::SwitchFight(float s) {
    if (!_assGrowSettings) return;
    const bool first = Saves::IsGrowAssFirstValue();
    assSize = s;
    SetWeight(GROW_BLEND_SHAPE, _assGrowSettings->GrowWeight(s - 0.5f));
    SettleTimer(first);
    StartTimer(GROW_BLEND_SHAPE, _assGrowSettings->GrowWeight(s), first);
}

void AssGrow2::BounceAss() {
    if (!_assGrowSettings) return;
    SetWeight(GROW_BLEND_SHAPE, _assGrowSettings->GrowWeight(assSize - 0.5f));
    // Not SettleTimer: in the first variant it would jump the shape to the old target and undo the
    // half-step drop just set.
    StopTimer();
    StartTimer(GROW_BLEND_SHAPE, _assGrowSettings->GrowWeight(assSize), Saves::IsGrowAssFirstValue());
}

void AssGrow2::ReplaceFinishCurveGrow() {
    _finishCurve = true;
    SetSettings(_assGrowSettings);
}

}  // namespace game
