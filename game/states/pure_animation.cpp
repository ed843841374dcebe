/*
 * Plays timelines by handing closures to updaters. Play creates a fixed updater that advances the
 * elapsed time, scaled by the current speed, and stores what the body returns; SetSpeedPure
 * creates a second updater that eases that speed. The two meet only in the shared Run, so a speed
 * change takes effect in the middle of a timeline.
 */
#include "game/states/pure_animation.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/core/scheduling.h"

namespace game {

namespace {
constexpr float kSpeedEaseSeconds = 0.5f;
}

PureAnimation::~PureAnimation() {
    if (auto* u = _updater.Get()) u->DestroySelf();
    if (auto* e = _speedEasing.Get()) e->DestroySelf();
}

void PureAnimation::Play(float duration, Body body) {
    if (auto* previous = _updater.Get()) previous->DestroySelf();
    std::shared_ptr<Run> run = _run;
    float elapsed = 0, progress = 0;
    // A timeline of no length reaches its end on its first step.
    const float length = std::max(duration, 1e-6f);
    _updater = FunctionFixedUpdater::Create(
        [run, body = std::move(body), elapsed, progress, length]() mutable {
            // Tested before advancing, so the body does see the overshoot. With a duration of
            // 0.05, steps of 0.02 and speed 1 it gets 0.4, 0.8 and 1.2, and the fourth step ends
            // the timeline.
            if (progress > 1) return true;
            elapsed += engine::Time::DeltaTime() * run->speedPure;
            progress = elapsed / length;
            if (body) run->lastChanges = body(progress);
            return false;
        },
        FUNCTION_NAME);
}

void PureAnimation::Stop() { FunctionFixedUpdater::StopAllUpdatersWithName(FUNCTION_NAME); }

void PureAnimation::SetSpeedPure(float speedPure) {
    if (auto* previous = _speedEasing.Get()) previous->DestroySelf();
    std::shared_ptr<Run> run = _run;
    const float from = run->speedPure;
    float t = 0;
    _speedEasing = FunctionUpdater::Create(
        [run, from, speedPure, t]() mutable {
            t += engine::Time::DeltaTime() / kSpeedEaseSeconds;
            // Capping t makes the last step land exactly on the target.
            run->speedPure = engine::Math::LerpUnclamped(from, speedPure, std::min(t, 1.0f));
            return t >= 1;
        },
        std::string(FUNCTION_NAME) + "Speed");
}

bool PureAnimation::IsPlaying() const {
    const FunctionFixedUpdater* u = _updater.Get();
    return u && !u->IsDone();
}

}  // namespace game
