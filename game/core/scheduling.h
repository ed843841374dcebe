#pragma once
// Named scheduling services: FunctionTimer runs an action once after a delay, FunctionUpdater runs
// a function every frame until it answers true, FunctionFixedUpdater does the same on every
// physics step. Each pending entry is a component on a host entity of its own ("FunctionTimer
// Object " + name, ...) in the active scene, so entries go with their scene and can be seen by
// name. Several callers may share a name; stopping by name cancels their pending work without
// running it. Main thread only; a callback may create or stop entries of any service.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace game {

class ScheduledEntry;

namespace scheduling_detail {
// One service's registry: a marker entity and the live entries. When the marker is gone (never
// made, or unloaded with its scene) the registry starts afresh.
struct Registry {
    const char* markerName;
    const char* hostPrefix;
    engine::Ref<engine::Entity> marker;
    std::vector<engine::Ref<ScheduledEntry>> entries;

    bool SetUp();  // false when no world is running
    engine::Entity* CreateHost(const std::string& functionName);
    void StopAll(const std::string& name);
    void StopFirst(const std::string& name);
    void Forget(ScheduledEntry* entry);
};
}  // namespace scheduling_detail

// Base of the three kinds of entries: a name and a self-destruction that removes the host.
class ScheduledEntry : public engine::Component {
public:
    const std::string& FunctionName() const { return _functionName; }
    // Leaves the registry and destroys the host entity; the entry never runs again.
    void DestroySelf();
    bool IsDone() const { return _done; }

protected:
    ScheduledEntry(scheduling_detail::Registry& registry, std::string functionName)
        : _registry(&registry), _functionName(std::move(functionName)) {}
    void OnDestroy() override;

    scheduling_detail::Registry* _registry;
    std::string _functionName;
    bool _done = false;
};

class FunctionTimer : public ScheduledEntry {
public:
    // A timer of 0 s fires at its first frame update. With useUnscaledDeltaTime it counts real
    // time, so it also runs while the game is paused (time scale 0).
    static engine::Ref<FunctionTimer> Create(std::function<void()> action, float timer,
                                             const std::string& functionName = "",
                                             bool useUnscaledDeltaTime = false,
                                             bool stopAllWithSameName = false);
    static void StopAllTimersWithName(const std::string& functionName);
    static void StopFirstTimerWithName(const std::string& functionName);

    float Timer() const { return _timer; }
    bool UseUnscaledDeltaTime() const { return _useUnscaledDeltaTime; }

    FunctionTimer(std::function<void()> action, float timer, std::string functionName, bool useUnscaledDeltaTime);

protected:
    void Update() override;

private:
    float _timer;
    bool _useUnscaledDeltaTime;
    std::function<void()> _action;
};

namespace scheduling_detail {
// Accepts a function answering bool (true = done) or a plain action (runs until stopped).
template <class F>
std::function<bool()> WrapUpdate(F&& f) {
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, void>) {
        return [g = std::forward<F>(f)]() mutable {
            g();
            return false;
        };
    } else {
        return std::function<bool()>(std::forward<F>(f));
    }
}
}  // namespace scheduling_detail

class UpdaterEntry : public ScheduledEntry {
public:
    void Pause() { _active = false; }
    void Resume() { _active = true; }
    bool IsActive() const { return _active; }

protected:
    UpdaterEntry(scheduling_detail::Registry& registry, std::function<bool()> updateFunc,
                 std::string functionName, bool active)
        : ScheduledEntry(registry, std::move(functionName)), _active(active), _updateFunc(std::move(updateFunc)) {}
    void Step();

private:
    bool _active;
    std::function<bool()> _updateFunc;
};

// Called every frame update while active, until the function answers true.
class FunctionUpdater : public UpdaterEntry {
public:
    template <class F>
    static engine::Ref<FunctionUpdater> Create(F&& updateFunc, const std::string& functionName = "",
                                               bool active = true, bool stopAllWithSameName = false) {
        return CreateEntry(scheduling_detail::WrapUpdate(std::forward<F>(updateFunc)), functionName, active,
                           stopAllWithSameName);
    }
    static void StopUpdaterWithName(const std::string& functionName);
    static void StopAllUpdatersWithName(const std::string& functionName);

    FunctionUpdater(std::function<bool()> updateFunc, std::string functionName, bool active);

protected:
    void Update() override { Step(); }

private:
    static engine::Ref<FunctionUpdater> CreateEntry(std::function<bool()> updateFunc, const std::string& functionName,
                                                    bool active, bool stopAllWithSameName);
};

// Called every physics step while active, until the function answers true. Physics steps stop
// while the time scale is 0.
class FunctionFixedUpdater : public UpdaterEntry {
public:
    template <class F>
    static engine::Ref<FunctionFixedUpdater> Create(F&& updateFunc, const std::string& functionName = "",
                                                    bool active = true, bool stopAllWithSameName = false) {
        return CreateEntry(scheduling_detail::WrapUpdate(std::forward<F>(updateFunc)), functionName, active,
                           stopAllWithSameName);
    }
    static void StopUpdaterWithName(const std::string& functionName);
    static void StopAllUpdatersWithName(const std::string& functionName);

    FunctionFixedUpdater(std::function<bool()> updateFunc, std::string functionName, bool active);

protected:
    void FixedUpdate() override { Step(); }

private:
    static engine::Ref<FunctionFixedUpdater> CreateEntry(std::function<bool()> updateFunc,
                                                         const std::string& functionName, bool active,
                                                         bool stopAllWithSameName);
};

}  // namespace game
