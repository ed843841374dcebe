#pragma once
// A small timeline player on the physics step: Play(duration, body) calls the body with the
// progress (0..1, at least once at 1 or more) every step and keeps its latest result. Jumps build
// their flight from two of them (the path and the vertical profile); the finish rival's launch
// uses them too. Usage:
//   PureAnimation path;
//   path.Play(1.5f, [](float p) { return TransformChanges{{0, 0, 10 * p}}; });
//   ... path.LastChanges().Position ...
// Every player's timeline runs under one name, so Stop() ends all of them at once.
#include <functional>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace game {

class FunctionFixedUpdater;
class FunctionUpdater;

struct TransformChanges {
    engine::Vec3 Position{0, 0, 0};
    engine::Vec3 Scale{1, 1, 1};
};

class PureAnimation {
public:
    using Body = std::function<TransformChanges(float progress)>;
    static constexpr const char* FUNCTION_NAME = "PureAnimation";

    PureAnimation() = default;
    ~PureAnimation();
    PureAnimation(const PureAnimation&) = delete;
    PureAnimation& operator=(const PureAnimation&) = delete;

    // Cancels this player's previous timeline and starts a new one.
    void Play(float duration, Body body);
    // Ends the timelines of every player.
    static void Stop();
    // Eases the speed factor to `speedPure` over 0.5 s of frame time.
    void SetSpeedPure(float speedPure);

    const TransformChanges& LastChanges() const { return _run->lastChanges; }
    float SpeedPure() const { return _run->speedPure; }
    bool IsPlaying() const;

private:
    // Shared with the running updaters, so that a player destroyed mid-timeline leaves nothing
    // dangling.
    struct Run {
        TransformChanges lastChanges;
        float speedPure = 1;
    };
    std::shared_ptr<Run> _run = std::make_shared<Run>();
    engine::Ref<FunctionFixedUpdater> _updater;
    engine::Ref<FunctionUpdater> _speedEasing;
};

}  // namespace game
