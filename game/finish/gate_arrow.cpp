/*
 * Swings an arrow as a coroutine and reads arrow and needle angles in one signed form, so they can
 * be compared directly. The routine writes progress and direction through the caller's pointers
 * after each resume, so those variables must outlive it.
 */
#include "game/finish/gate_arrow.h"

#include "engine/core/entity.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

// 350 becomes -10, while exactly 180 stays 180.
float GateAngleOf(float localZ) { return localZ > 180 ? localZ - 360 : localZ; }

float GateAngle(const engine::Entity& e) { return GateAngleOf(e.GetTransform().LocalEulerAngles().z); }

void SetGateAngle(engine::Entity& e, float degrees) {
    engine::Vec3 euler = e.GetTransform().LocalEulerAngles();
    euler.z = degrees;
    e.GetTransform().SetLocalEulerAngles(euler);
}

std::vector<float> MarkerAngles(const std::vector<engine::Ref<engine::Entity>>& markers) {
    std::vector<float> angles;
    // Empty references are dropped, so an index in the result can differ from the marker's index.
    for (auto& m : markers)
        if (m) angles.push_back(GateAngle(*m));
    return angles;
}

engine::WaitUntil FlashStep(float start, int step) {
    // Steps are timed from the common start, so a late frame does not delay the later ones. The
    // small tolerance absorbs float rounding.
    const float until = start + 0.1f * float(step);
    return {[until] { return engine::Time::RealtimeSinceStartup() >= until - 1e-4f; }};
}

engine::Routine SweepArrow(GateSweep s) {
    auto set = [&s](float t) {
        if (auto* arrow = s.arrow.Get()) SetGateAngle(*arrow, engine::Math::LerpUnclamped(s.bounds, -s.bounds, t));
    };
    auto direction = [&s](ArrowState state) {
        if (s.state) *s.state = state;
    };
    if (auto* arrow = s.arrow.Get()) SetGateAngle(*arrow, s.bounds);
    // Progress must be supplied, as it is dereferenced unchecked. With bounds 60, t = 0.25 puts
    // the arrow at 30.
    float& t = *s.t;
    do {
        direction(ArrowState::Right);
        while (t < 1) {
            set(t);
            t = engine::Math::Clamp01(t + engine::Time::UnscaledDeltaTime() * s.speed);
            co_await engine::NextFrame{};
        }
        direction(ArrowState::Left);
        while (t > 0) {
            set(t);
            t = engine::Math::Clamp01(t - engine::Time::UnscaledDeltaTime() * s.speed);
            co_await engine::NextFrame{};
        }
        direction(ArrowState::None);
    } while (!(s.stop && *s.stop));
}

}  // namespace game
