/*
 * Runs delayed and repeated callbacks as components, each on its own host entity, with one
 * registry per service to find them by name. Creating an entry goes through SetUp, an optional
 * StopAll, CreateHost and then the registry's list. From there the frame update or physics step
 * drives the entry until it finishes or is stopped. Both ends lead to DestroySelf, which marks the
 * entry done, takes it off the list and gives up the host; a host destroyed from outside reaches
 * the same state through OnDestroy.
 */
#include "game/core/scheduling.h"

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace game {

namespace scheduling_detail {

// Must succeed before CreateHost, which takes the world for granted. A missing marker means the
// list belongs to a scene that is gone, so its references are dropped before a new marker is made.
bool Registry::SetUp() {
    engine::World* world = engine::World::Current();
    if (!world) return false;
    if (!marker) {
        entries.clear();
        marker = world->CreateEntity(markerName);
    }
    return true;
}

engine::Entity* Registry::CreateHost(const std::string& functionName) {
    return engine::World::Get().CreateEntity(std::string(hostPrefix) + functionName);
}

void Registry::StopAll(const std::string& name) {
    // Works on a copy because DestroySelf calls Forget, which erases from entries and would
    // invalidate a loop running over it.
    auto snapshot = entries;
    for (auto& ref : snapshot)
        if (ScheduledEntry* e = ref.Get(); e && !e->IsDone() && e->FunctionName() == name) e->DestroySelf();
}

void Registry::StopFirst(const std::string& name) {
    for (auto& ref : entries) {
        if (ScheduledEntry* e = ref.Get(); e && !e->IsDone() && e->FunctionName() == name) {
            e->DestroySelf();
            // Returning at once is what makes looping over the live list possible here:
            // DestroySelf has just changed it. The first match is the oldest, as entries are
            // appended.
            return;
        }
    }
}

void Registry::Forget(ScheduledEntry* entry) {
    // Also sweeps out references whose entry no longer exists.
    std::erase_if(entries, [entry](const engine::Ref<ScheduledEntry>& r) { return !r || r.Get() == entry; });
}

// Names are matched within one registry, so stopping a timer called "x" leaves an updater called
// "x" running.
Registry timers{"FunctionTimer_Global", "FunctionTimer Object "};
Registry updaters{"FunctionUpdater_Global", "FunctionUpdater Object "};
Registry fixedUpdaters{"FunctionFixedUpdater_Global", "FunctionFixedUpdater Object "};

}  // namespace scheduling_detail

using scheduling_detail::fixedUpdaters;
using scheduling_detail::timers;
using scheduling_detail::updaters;

// ---- entries ----

void ScheduledEntry::DestroySelf() {
    if (_done) return;
    // Set before the host is destroyed, so the OnDestroy that follows, or a second call, returns
    // early.
    _done = true;
    _registry->Forget(this);
    if (auto* world = engine::World::Current()) world->Destroy(&GetEntity());
}

void ScheduledEntry::OnDestroy() {
    // The host went with its scene (or was destroyed by someone else): just leave the list.
    if (_done) return;
    _done = true;
    _registry->Forget(this);
}

void UpdaterEntry::Step() {
    // A paused entry stays listed under its name and can still be stopped.
    if (_done || !_active) return;
    // An empty function counts as finished, so its entry goes at the first active step.
    if (!_updateFunc || _updateFunc()) DestroySelf();
}

// ---- FunctionTimer ----

FunctionTimer::FunctionTimer(std::function<void()> action, float timer, std::string functionName,
                             bool useUnscaledDeltaTime)
    : ScheduledEntry(timers, std::move(functionName)),
      _timer(timer),
      _useUnscaledDeltaTime(useUnscaledDeltaTime),
      _action(std::move(action)) {}

engine::Ref<FunctionTimer> FunctionTimer::Create(std::function<void()> action, float timer,
                                                 const std::string& functionName, bool useUnscaledDeltaTime,
                                                 bool stopAllWithSameName) {
    if (!timers.SetUp()) return {};
    // Older namesakes go before the new entry is listed; in the other order the timer would cancel
    // itself.
    if (stopAllWithSameName) timers.StopAll(functionName);
    engine::Entity* host = timers.CreateHost(functionName);
    auto* entry = host->AddComponent<FunctionTimer>(std::move(action), timer, functionName, useUnscaledDeltaTime);
    timers.entries.emplace_back(entry);
    return entry;
}

void FunctionTimer::StopAllTimersWithName(const std::string& functionName) {
    if (timers.SetUp()) timers.StopAll(functionName);
}

void FunctionTimer::StopFirstTimerWithName(const std::string& functionName) {
    if (timers.SetUp()) timers.StopFirst(functionName);
}

void FunctionTimer::Update() {
    if (_done) return;
    // Time left shrinks by one frame's length: 0.05 s at 0.02 s a frame goes 0.03, 0.01, -0.01 and
    // fires on the third update. The overshoot is not passed on to the action.
    _timer -= _useUnscaledDeltaTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    if (_timer > 0) return;
    // Moved to a local so that the call below needs nothing from the entry, whose host is already
    // given up by then.
    auto action = std::move(_action);
    DestroySelf();  // first, so the action sees the registry without this entry
    if (action) action();
}

// ---- FunctionUpdater ----

FunctionUpdater::FunctionUpdater(std::function<bool()> updateFunc, std::string functionName, bool active)
    : UpdaterEntry(updaters, std::move(updateFunc), std::move(functionName), active) {}

engine::Ref<FunctionUpdater> FunctionUpdater::CreateEntry(std::function<bool()> updateFunc,
                                                          const std::string& functionName, bool active,
                                                          bool stopAllWithSameName) {
    if (!updaters.SetUp()) return {};
    if (stopAllWithSameName) updaters.StopAll(functionName);
    engine::Entity* host = updaters.CreateHost(functionName);
    auto* entry = host->AddComponent<FunctionUpdater>(std::move(updateFunc), functionName, active);
    updaters.entries.emplace_back(entry);
    return entry;
}

void FunctionUpdater::StopUpdaterWithName(const std::string& functionName) {
    // Cancels one entry at most; other updaters sharing the name go on.
    if (updaters.SetUp()) updaters.StopFirst(functionName);
}

void FunctionUpdater::StopAllUpdatersWithName(const std::string& functionName) {
    if (updaters.SetUp()) updaters.StopAll(functionName);
}

// ---- FunctionFixedUpdater ----

FunctionFixedUpdater::FunctionFixedUpdater(std::function<bool()> updateFunc, std::string functionName, bool active)
    : UpdaterEntry(fixedUpdaters, std::move(updateFunc), std::move(functionName), active) {}

engine::Ref<FunctionFixedUpdater> FunctionFixedUpdater::CreateEntry(std::function<bool()> updateFunc,
                                                                    const std::string& functionName, bool active,
                                                                    bool stopAllWithSameName) {
    if (!fixedUpdaters.SetUp()) return {};
    // Runs ahead of CreateHost for the same reason as in FunctionTimer::Create.
    if (stopAllWithSameName) fixedUpdaters.StopAll(functionName);
    engine::Entity* host = fixedUpdaters.CreateHost(functionName);
    auto* entry = host->AddComponent<FunctionFixedUpdater>(std::move(updateFunc), functionName, active);
    fixedUpdaters.entries.emplace_back(entry);
    return entry;
}

void FunctionFixedUpdater::StopUpdaterWithName(const std::string& functionName) {
    if (fixedUpdaters.SetUp()) fixedUpdaters.StopFirst(functionName);
}

void FunctionFixedUpdater::StopAllUpdatersWithName(const std::string& functionName) {
    if (fixedUpdaters.SetUp()) fixedUpdaters.StopAll(functionName);
}

}  // namespace game
