/*
 * Drives the frame loop and owns the scenes, systems, routines and queued work. Step advances the
 * clock, then calls systems, component hooks and routines in a fixed order. Starts, deferred
 * destroys, end-of-frame callbacks and scene loads are queued and drained at set points of the
 * frame, which keeps the running loops stable. ActivateComponent enters a component in the
 * dispatch lists; DeactivateComponent blanks its entries, and CompactDispatch closes the gaps at
 * the end of the frame. Entities belong to a parent's child list or a scene's roots, and Adopt and
 * Detach move them between these owners.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <chrono>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"

namespace engine {

namespace {
// Set by the constructor and again for the length of each Step, so code called from a world's
// hooks finds that world even when several exist.
World* g_current = nullptr;

std::vector<std::pair<std::string, SystemFactory>>& SystemFactories() {
    static std::vector<std::pair<std::string, SystemFactory>> f;
    return f;
}

// Counts from the first call, so that call returns nearly zero.
double WallSeconds() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}
}  // namespace

void RegisterSystem(const std::string& name, SystemFactory factory) {
    SystemFactories().emplace_back(name, std::move(factory));
}
const std::vector<std::pair<std::string, SystemFactory>>& RegisteredSystems() { return SystemFactories(); }

// A queued scene load or unload. With unloadName set, buildIndex and mode are not read.
// FinishLoads takes the request once the frame count has passed `frame`.
struct World::LoadRequest {
    int buildIndex = -1;
    std::string unloadName;  // set for unloads
    LoadSceneMode mode = LoadSceneMode::Single;
    long long frame = 0;
    std::shared_ptr<AsyncOperation> op;
};

World::World(WorldOptions options) : options_(std::move(options)) {
    // Worlds nest like a stack: the destructor makes the previous one current again, so they have
    // to be destroyed in the reverse order of their creation.
    previous_ = g_current;
    g_current = this;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", "", -1);
    persistent_->loaded_ = true;
    // Systems come last, so a factory already finds this world current and the persistent scene in
    // place.
    for (auto& [name, factory] : SystemFactories()) AddSystem(factory(*this));
}

World::~World() {
    // OnDisable and OnDestroy hooks run below and may ask for the current world, which has to be
    // this one.
    g_current = this;
    // Scenes go first (their components may still talk to systems), then the systems.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) UnloadNow(**it);
    scenes_.clear();
    UnloadNow(*persistent_);
    for (auto& t : routines_)
        if (t->root && !t->running) {
            // Coroutine frames are not freed by dropping their handle, so each is destroyed by
            // hand. A running one is left alone, since destroying a coroutine that is not
            // suspended is undefined.
            t->root.destroy();
            t->root = {};
        }
    routines_.clear();
    systems_.clear();
    MainThread::Clear();
    g_current = previous_;
}

World* World::Current() { return g_current; }
// Needs a current world; where there may be none, use Current() and test it.
World& World::Get() { return *g_current; }

void World::SetScreenSize(int width, int height) {
    options_.screenWidth = std::max(1, width);
    options_.screenHeight = std::max(1, height);
}

void World::AddSystem(std::unique_ptr<System> system) {
    if (!system) return;
    system->world_ = this;
    // Keyed by the concrete type of the system, not by the System base; a later system of the same
    // type takes over the entry.
    systemsByType_[typeid(*system)] = system.get();
    systems_.push_back(std::move(system));
    // A stable sort keeps systems of equal order in the sequence they were added.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

// ---- frame loop -------------------------------------------------------------------------

void World::StepFrames(int n) {
    for (int i = 0; i < n && !quitRequested_; ++i) Step(1.0f / float(std::max(1, clock_.targetFrameRate)));
}

void World::StepSeconds(float seconds) {
    // Measured on the game clock: at a time scale of 0.5 it takes about twice as many frames as at
    // 1. At scale 0 the clock stands still, hence the break below; the 1e-9 absorbs rounding.
    double end = clock_.time + seconds;
    int guard = 0;
    while (clock_.time < end - 1e-9 && guard++ < 1000000 && !quitRequested_) {
        if (clock_.timeScale <= 0) break;
        Step(1.0f / float(std::max(1, clock_.targetFrameRate)));
    }
}

// Tests before each step and once more after the last, so a condition that already holds costs no
// frame and one met by the final step still counts.
bool World::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Step(1.0f / float(std::max(1, clock_.targetFrameRate)));
    }
    return condition();
}

void World::Step(float unscaledDelta) {
    World* saved = g_current;
    g_current = this;
    auto& c = clock_;
    c.frameCount++;
    // From here until FinishLoads, a scene request counts as made before this frame and is carried
    // out at its end.
    loadsDueThisFrame_ = true;
    c.unscaledDeltaTime = unscaledDelta;
    c.unscaledTime += unscaledDelta;
    c.realTime = options_.headless ? c.unscaledTime : WallSeconds();
    // A long hitch is cut to maximumDeltaTime before scaling, which bounds the fixed steps it can
    // cause; the unscaled clock still gets its full length.
    float scaled = std::min(unscaledDelta, c.maximumDeltaTime) * c.timeScale;
    c.deltaTime = scaled;
    c.time += scaled;

    const bool profiling = profiling_;
    double mark = profiling ? WallSeconds() : 0;
    // Seconds since the previous mark (profiling only).
    auto lap = [&] {
        double now = WallSeconds(), d = now - mark;
        mark = now;
        return d;
    };
    double input = 0;
    for (auto& s : systems_) s->Input();
    // Components enabled since the last frame or by input handling get their Start before the
    // first fixed step.
    RunStarts();
    if (profiling) input = lap();
    int fixedSteps = RunFixedSteps();
    if (profiling) profile_.fixedSteps = lap(), profile_.fixedStepCount = fixedSteps;
    // Fixed steps leave deltaTime at the fixed step length, so the frame's own value is put back
    // for Update and what follows.
    c.deltaTime = scaled;

    RunStarts();
    Dispatch(Hook::Update);
    RunRoutines(RoutinePhase::Update);
    for (auto& s : systems_) s->PostUpdate();
    Dispatch(Hook::Late);
    for (auto& s : systems_) s->LateUpdate();
    for (auto& s : systems_) s->Cameras();
    if (profiling) profile_.update = input + lap();
    for (auto& s : systems_) s->Render();
    if (profiling) profile_.render = lap();
    c.inEndOfFrame = true;
    RunRoutines(RoutinePhase::EndOfFrame);
    c.inEndOfFrame = false;
    for (auto& s : systems_) s->EndOfFrame();

    FlushDestroys();
    MainThread::Drain();
    // Moved out first, so a callback that posts another one adds it to the emptied list, to run
    // next frame.
    auto callbacks = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& cb : callbacks) cb();
    FinishLoads();
    // Callbacks and scene loads may have asked for more destroys; these go now instead of lasting
    // into the next frame.
    FlushDestroys();
    // Entries move here, so this has to stay outside any Dispatch loop.
    CompactDispatch();
    if (profiling) profile_.endOfFrame = lap();
    // Puts back the world that was current before the step; if there was none, this one stays
    // current.
    g_current = saved ? saved : this;
}

int World::RunFixedSteps() {
    auto& c = clock_;
    int steps = 0;
    // At 60 frames a second and a 0.02 s step, the first frame gathers 0.0167 and runs nothing.
    // The next five run one step each, leaving 0.0133, 0.01, 0.0067, 0.0033 and 0.
    c.fixedAccumulator += c.deltaTime;
    // Float noise must not drop a step that is due (60 fps frames add up to 0.02 exactly in theory).
    while (c.fixedAccumulator >= c.fixedDeltaTime - 1e-6) {
        c.fixedAccumulator -= c.fixedDeltaTime;
        c.fixedTime += c.fixedDeltaTime;
        c.inFixedStep = true;
        c.deltaTime = c.fixedDeltaTime;
        // Run again in each step, so a component enabled by the previous step starts before its
        // first FixedUpdate.
        RunStarts();
        Dispatch(Hook::Fixed);
        for (auto& s : systems_) s->FixedStep(c.fixedDeltaTime);
        RunRoutines(RoutinePhase::Fixed);
        c.inFixedStep = false;
        ++steps;
    }
    // The tolerance above can run a step up to 1e-6 early and leave a tiny negative remainder.
    if (c.fixedAccumulator < 0) c.fixedAccumulator = 0;
    return steps;
}

void World::RunStarts() {
    while (!pendingStart_.empty()) {
        // A Start may enable further components, which queue up in the emptied list; the outer
        // loop goes on until a pass adds none.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : batch) {
            Component* comp = ref.Get();
            // A component switched off since it was queued is skipped; enabling it queues it
            // again. Setting started_ before the call keeps a duplicate entry from starting it
            // twice.
            if (comp && comp->live_ && !comp->started_) {
                comp->started_ = true;
                comp->Start();
            }
        }
    }
}

namespace {
// Bits of World::HooksOf, in the order of World::Hook.
constexpr std::uint8_t kFixedHook = 1, kUpdateHook = 2, kLateHook = 4;
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
// GCC names the final overrider of a virtual through a bound member pointer: a hook whose
// overrider is Component's own does nothing and is not called. Elsewhere every hook is called.
std::uint8_t World::HooksOf(Component& c) {
    // Overrides nothing, so its hook addresses are Component's own and serve as the baseline for
    // comparison.
    struct NoHooks final : Component {};
    static std::unordered_map<std::type_index, std::uint8_t> byType;
    // Worked out once for each concrete type; later components of that type reuse the mask.
    auto [it, added] = byType.try_emplace(typeid(c), 0);
    if (added) {
        static NoHooks none;
        auto differs = [&](void (Component::*hook)()) {
            return reinterpret_cast<const void*>(c.*hook) != reinterpret_cast<const void*>(none.*hook);
        };
        // A type that overrides only Update and LateUpdate gets 2 | 4 = 6.
        it->second = std::uint8_t((differs(&Component::FixedUpdate) ? kFixedHook : 0) |
                                  (differs(&Component::Update) ? kUpdateHook : 0) |
                                  (differs(&Component::LateUpdate) ? kLateHook : 0));
    }
    return it->second;
}
#pragma GCC diagnostic pop
#else
std::uint8_t World::HooksOf(Component&) { return kFixedHook | kUpdateHook | kLateHook; }
#endif

void World::Dispatch(Hook hook) {
    auto& list = hooked_[static_cast<int>(hook)];
    // Components enabled during the loop are appended and run once they have started.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Fetched by index each time, since a hook that enables a component can grow the vector
        // and move its storage. Null marks one switched off since the last compaction.
        Component* comp = list[i];
        if (!comp || !comp->started_) continue;
        switch (hook) {
            case Hook::Fixed: comp->FixedUpdate(); break;
            case Hook::Update: comp->Update(); break;
            case Hook::Late: comp->LateUpdate(); break;
        }
    }
}

// Slides the live entries down over the blanked ones in their old order and rebuilds the three
// hook lists. A, null, C becomes A, C, and C's dispatchIndex_ drops from 2 to 1. The write
// position does not pass the read position, so copying in place loses nothing.
void World::CompactDispatch() {
    if (dispatchHoles_ == 0) return;
    std::size_t w = 0;
    for (auto& list : hooked_) list.clear();
    for (std::size_t r = 0; r < dispatch_.size(); ++r) {
        if (!dispatch_[r]) continue;
        dispatch_[r]->dispatchIndex_ = int(w);
        dispatchHooks_[w] = dispatchHooks_[r];
        dispatch_[w] = dispatch_[r];
        // Reads the mask and pointer at w, so both must already be copied there.
        Hooked(w);
        ++w;
    }
    dispatch_.resize(w);
    dispatchHooks_.resize(w);
    hookedIndex_.resize(w);
    dispatchHoles_ = 0;
}

// Adds the entry to the list of each hook in its mask and notes the position, or -1 for none, so
// DeactivateComponent can blank the slots without searching.
void World::Hooked(std::size_t entry) {
    for (int h = 0; h < 3; ++h) {
        int& slot = hookedIndex_[entry][static_cast<std::size_t>(h)];
        slot = -1;
        if (!(dispatchHooks_[entry] & (1u << h))) continue;
        slot = static_cast<int>(hooked_[h].size());
        hooked_[h].push_back(dispatch_[entry]);
    }
}

// ---- lifecycle ----------------------------------------------------------------------------

void World::ActivateComponent(Component& c) {
    Entity& e = *c.entity_;
    // Awake comes before the enabled check, so a switched-off component gets it too. The flag is
    // set first, so activity changes made inside Awake do not repeat it.
    if (!c.awakened_) {
        c.awakened_ = true;
        c.Awake();
    }
    // Tested after Awake, which may itself have disabled or destroyed the component, or made it
    // live through a nested call.
    if (c.live_ || !c.enabled_ || !e.ActiveInHierarchy() || !c.IsAlive()) return;
    // Entered in the lists before OnEnable, so a component that switches itself off in there is
    // removed by DeactivateComponent like any other.
    c.live_ = true;
    c.dispatchIndex_ = int(dispatch_.size());
    dispatch_.push_back(&c);
    dispatchHooks_.push_back(HooksOf(c));
    hookedIndex_.emplace_back();
    Hooked(dispatch_.size() - 1);
    c.enabling_ = true;
    c.OnEnable();
    c.enabling_ = false;
    // One that has started before is not queued, so Start is not repeated on re-enabling.
    if (!c.started_) pendingStart_.emplace_back(&c);
}

void World::DeactivateComponent(Component& c) {
    if (!c.live_) {
        c.StopAllRoutines();  // started in Awake by a component switched off before it went live
        return;
    }
    // Cleared before the hooks, so a nested call from OnDisable takes the short path above and
    // does not run OnDisable again.
    c.live_ = false;
    if (c.dispatchIndex_ >= 0 && c.dispatchIndex_ < int(dispatch_.size()) && dispatch_[c.dispatchIndex_] == &c) {
        auto entry = static_cast<std::size_t>(c.dispatchIndex_);
        // Blanked, not erased: Dispatch may be walking these lists right now, and the indexes of
        // other components must stay valid.
        dispatch_[entry] = nullptr;
        for (int h = 0; h < 3; ++h)
            if (int slot = hookedIndex_[entry][static_cast<std::size_t>(h)]; slot >= 0) hooked_[h][static_cast<std::size_t>(slot)] = nullptr;
        ++dispatchHoles_;
    }
    c.dispatchIndex_ = -1;
    c.StopAllRoutines();
    c.OnDisable();
    // Emptied after OnDisable, so that hook still finds what it holds.
    c.whileEnabled_.Clear();
}

// ---- routines -----------------------------------------------------------------------------

void World::ScheduleRoutine(std::shared_ptr<RoutineTask> task) { routines_.push_back(std::move(task)); }

void World::ResumeRoutine(RoutineTask& task) {
    if (task.done || task.cancelled || !task.root) return;
    auto point = task.resumePoint;
    // The old wait is cleared before resuming, not after, so that a new wait set while the routine
    // runs survives.
    task.wait = WaitKind::None;
    task.condition = nullptr;
    // While this is set, a nested RunRoutines neither resumes the routine nor destroys its frame.
    // A routine cancelled during its own run is therefore cleaned up below, once control has
    // returned.
    task.running = true;
    point.resume();
    task.running = false;
    // Completion is judged by the root coroutine, not by the handle just resumed, which may differ
    // from it.
    if (task.root && task.root.done()) task.done = true;
    if ((task.done || task.cancelled) && task.root) {
        task.root.destroy();
        task.root = {};
    }
}

void World::RunRoutines(RoutinePhase phase) {
    if (routines_.empty()) return;
    // Routines scheduled during the pass go into routines_ only and are first looked at in the
    // next pass. The shared pointers also keep the tasks alive if a nested pass drops them.
    auto snapshot = routines_;
    auto& c = clock_;
    for (auto& t : snapshot) {
        RoutineTask& task = *t;
        if (task.done || task.cancelled || !task.root || task.running) continue;
        bool due = false;
        switch (task.wait) {
            // The stored frame number must have passed, so a wait stamped with this frame is not
            // met before the next.
            case WaitKind::NextFrame: due = phase == RoutinePhase::Update && c.frameCount > task.frame; break;
            case WaitKind::ScaledSeconds:
                due = phase == RoutinePhase::Update && c.frameCount > task.frame && c.time >= task.until - 1e-9;
                break;
            case WaitKind::RealSeconds:
                due = phase == RoutinePhase::Update && c.frameCount > task.frame && c.realTime >= task.until - 1e-9;
                break;
            case WaitKind::Until:
                due = phase == RoutinePhase::Update && c.frameCount > task.frame && task.condition && task.condition();
                break;
            // Compares fixed time, so a wait stamped with the current step's time ends in a later
            // step, possibly within the same frame.
            case WaitKind::FixedStep: due = phase == RoutinePhase::Fixed && c.fixedTime > task.until; break;
            case WaitKind::EndOfFrame: due = phase == RoutinePhase::EndOfFrame; break;
            case WaitKind::None: break;
        }
        if (due) {
            // A wait begun during this very pass (EndOfFrame inside EndOfFrame) waits for the next one.
            if (task.wait == WaitKind::EndOfFrame && task.frame == c.frameCount && task.until > 0) continue;
            ResumeRoutine(task);
        }
    }
    // Sweeps out finished and cancelled tasks, including those cancelled while suspended, whose
    // frames have to be destroyed here. One still running keeps its place until ResumeRoutine is
    // done with it.
    std::erase_if(routines_, [](const std::shared_ptr<RoutineTask>& t) {
        if (t->running) return false;
        if ((t->done || t->cancelled) && t->root) {
            t->root.destroy();
            t->root = {};
        }
        return t->done || t->cancelled || !t->root;
    });
}

// ---- entities -------------------------------------------------------------------------------

Entity* World::CreateEntity(const std::string& name, Entity* parent) {
    return Adopt(std::make_unique<Entity>(name), parent);
}

// Makes the entity a child of `parent`, or without one a root of `scene`, falling back on the
// active scene; `scene` is not read when a parent is given.
Entity* World::Adopt(std::unique_ptr<Entity> entity, Entity* parent, Scene* scene) {
    if (!entity) return nullptr;
    Entity* e = entity.get();
    if (parent) {
        // Roots alone carry a rootScene_, which Detach relies on to find the list that owns an
        // entity.
        e->rootScene_ = nullptr;
        e->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(std::move(entity));
        e->transform_.MarkDirty();
        // Activity is refreshed last, when the entity has its new place and its cached matrix is
        // marked stale, so hooks woken by it see the new placement.
        e->RefreshActive(parent->activeInHierarchy_);
        return e;
    }
    if (!scene) scene = activeScene_;
    if (!scene) {
        // No scene loaded yet: an implicit one keeps the entity alive.
        auto s = std::make_unique<Scene>("Untitled", "", -1);
        s->loaded_ = true;
        scene = s.get();
        scenes_.push_back(std::move(s));
        activeScene_ = scene;
    }
    e->transform_.parent_ = nullptr;
    e->rootScene_ = scene;
    scene->roots_.push_back(std::move(entity));
    e->transform_.MarkDirty();
    // A root in a scene not yet marked loaded stays inactive, which keeps a scene asleep while it
    // is built.
    e->RefreshActive(scene->loaded_);
    return e;
}

std::unique_ptr<Entity> World::Detach(Entity& e) {
    std::vector<std::unique_ptr<Entity>>* list = nullptr;
    if (Transform* p = e.transform_.parent_) list = &p->children_;
    else if (e.rootScene_) list = &e.rootScene_->roots_;
    if (!list) return nullptr;
    // From the back: unloading and most destroys take the newest entities first.
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
        if (it->get() == &e) {
            auto owned = std::move(*it);
            // The base of a reverse iterator lies one past its element, so the base of the next
            // one is the element itself: for the last of three, index 2 rather than 3.
            list->erase(std::next(it).base());
            e.transform_.parent_ = nullptr;
            e.rootScene_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

void World::Destroy(Object* object) {
    // The flag makes repeated calls queue the object once.
    if (!object || !object->IsAlive() || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    if (auto* e = dynamic_cast<Entity*>(object)) {
        // Components of a dying entity are dying too (lookups skip them).
        std::function<void(Entity&)> mark = [&](Entity& x) {
            x.destroyRequested_ = true;
            for (auto& c : x.components_) c->destroyRequested_ = true;
            for (auto& ch : x.transform_.children_) mark(*ch);
        };
        mark(*e);
    }
    // The life record goes along with the raw pointer because the object may be deleted before the
    // flush, for example together with its parent; FlushDestroys asks the record before touching
    // the object.
    pendingDestroy_.emplace_back(object, object->Life());
}

void World::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (auto* e = dynamic_cast<Entity*>(object)) DestroyEntityNow(*e);
    else if (auto* c = dynamic_cast<Component*>(object)) DestroyComponentNow(*c);
}

void World::FlushDestroys() {
    // An OnDestroy may ask for further destroys, so batches are taken until none are left.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& [obj, life] : batch)
            if (life->alive) DestroyImmediate(obj);
    }
}

void World::DestroyEntityNow(Entity& e) {
    // Held separately so that, after the hooks, it still tells whether one of them already deleted
    // the entity.
    auto life = e.Life();
    // Deactivate the subtree first (OnDisable everywhere), then OnDestroy for what had awakened.
    if (e.activeInHierarchy_) {
        e.activeSelf_ = false;
        e.RefreshActive(false);
    }
    std::function<void(Entity&)> destroyHooks = [&](Entity& x) {
        // Goes by index, since hooks may add components while the loop runs.
        for (std::size_t i = 0; i < x.components_.size(); ++i) {
            Component* c = x.components_[i].get();
            c->destroying_ = true;
            DeactivateComponent(*c);
            if (c->awakened_) {
                // Cleared before the call, so a destroy nested inside OnDestroy does not run the
                // hook a second time.
                c->awakened_ = false;
                c->OnDestroy();
            }
            c->whileAlive_.Clear();
        }
        auto& children = x.transform_.children_;
        for (std::size_t i = 0; i < children.size();) {
            Entity* child = children[i].get();
            destroyHooks(*child);
            // An OnDestroy may move the child away; its next sibling then sits at this index.
            if (i < children.size() && children[i].get() == child) ++i;
        }
        // Comes after the children, so a system hears of a child before its parent, with this
        // entity's memory still valid.
        for (auto& s : systems_) s->OnEntityDestroyed(x);
    };
    destroyHooks(e);
    if (!life->alive) return;
    // Dropping the owner deletes the entity and, through its child list, the whole subtree.
    auto owned = Detach(e);
    owned.reset();
}

void World::DestroyComponentNow(Component& c) {
    c.destroying_ = true;
    DeactivateComponent(c);
    if (c.awakened_) {
        c.awakened_ = false;
        c.OnDestroy();
    }
    c.whileAlive_.Clear();
    Entity& e = *c.entity_;
    for (auto it = e.components_.begin(); it != e.components_.end(); ++it) {
        if (it->get() == &c) {
            // Taken out before the erase, so the component's destructor runs on return, when the
            // vector is consistent again.
            auto owned = std::move(*it);
            e.components_.erase(it);
            return;
        }
    }
}

void World::DontDestroyOnLoad(Entity* entity) {
    if (!entity) return;
    // Scenes own roots, so asking for a child moves its whole tree.
    Entity& root = entity->transform_.Root().GetEntity();
    if (root.rootScene_ == persistent_.get()) return;
    auto owned = Detach(root);
    if (!owned) return;
    // Relinked directly instead of through Adopt, which leaves activity and placement as they are.
    owned->rootScene_ = persistent_.get();
    persistent_->roots_.push_back(std::move(owned));
}

// Visits the persistent scene last, so searches prefer objects of the loaded scenes. Indexing
// tolerates roots being added by the callback.
void World::ForEachRoot(const std::function<void(Entity&)>& f) const {
    for (auto& s : scenes_)
        for (std::size_t i = 0; i < s->roots_.size(); ++i) f(*s->roots_[i]);
    for (std::size_t i = 0; i < persistent_->roots_.size(); ++i) f(*persistent_->roots_[i]);
}

Entity* World::Find(const std::string& pathOrName) const {
    auto slash = pathOrName.find('/');
    // "A/B/C" looks for active roots named A and lets Transform::Find resolve "B/C" below them. A
    // root without an active match is passed over for the next one of that name.
    std::string first = pathOrName.substr(0, slash);
    Entity* found = nullptr;
    ForEachRoot([&](Entity& root) {
        if (found || !root.activeInHierarchy_ || root.Name() != first) return;
        if (slash == std::string::npos) {
            found = &root;
            return;
        }
        Transform* t = root.transform_.Find(std::string_view(pathOrName).substr(slash + 1));
        if (t && t->GetEntity().activeInHierarchy_) found = &t->GetEntity();
    });
    if (found || slash != std::string::npos) return found;
    // A bare name matches any active entity, depth first.
    ForEachRoot([&](Entity& root) {
        if (found) return;
        root.VisitDepthFirst(false, [&](const Entity& x) {
            if (x.Name() == pathOrName) found = const_cast<Entity*>(&x);
            return found == nullptr;
        });
    });
    return found;
}

Entity* World::FindWithTag(const std::string& tag) const {
    Entity* found = nullptr;
    ForEachRoot([&](Entity& root) {
        if (found) return;
        root.VisitDepthFirst(false, [&](const Entity& x) {
            // Destroy only marks an entity until the flush, so one already on its way out has to
            // be filtered here.
            if (x.tag_ == tag && !x.IsDestroyRequested()) found = const_cast<Entity*>(&x);
            return found == nullptr;
        });
    });
    return found;
}

std::vector<Entity*> World::FindAllWithTag(const std::string& tag) const {
    std::vector<Entity*> all;
    ForEachRoot([&](Entity& root) {
        root.VisitDepthFirst(false, [&](const Entity& x) {
            if (x.tag_ == tag && !x.IsDestroyRequested()) all.push_back(const_cast<Entity*>(&x));
            return true;
        });
    });
    return all;
}

void World::PostEndOfFrame(std::function<void()> callback) { endOfFrame_.push_back(std::move(callback)); }

// ---- scenes ---------------------------------------------------------------------------------

void World::SetBuildList(std::vector<std::string> scenePaths) { buildList_ = std::move(scenePaths); }

// "levels/intro.scene" gives "intro". Only the last extension is cut, so "a.b.scene" gives "a.b".
static std::string SceneNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// Accepts a bare name or the full path. The first match wins, so of two files with the same name
// in different folders the later one is reached by path.
int World::ResolveSceneIndex(const std::string& name) const {
    for (std::size_t i = 0; i < buildList_.size(); ++i)
        if (SceneNameOf(buildList_[i]) == name || buildList_[i] == name) return int(i);
    return -1;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    auto req = std::make_unique<LoadRequest>();
    req->buildIndex = buildIndex;
    req->mode = mode;
    // Requested during frame 10 before its FinishLoads, it is stamped 9 and runs at the end of
    // frame 10. Requested after that, it is stamped 10 and runs in frame 11.
    req->frame = loadsDueThisFrame_ ? clock_.frameCount - 1 : clock_.frameCount;
    req->op = op;
    loads_.push_back(std::move(req));
    return op;
}

std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    int index = ResolveSceneIndex(name);
    if (index < 0) {
        // Reported through the operation on the next frame, like any other failure.
        auto op = LoadSceneAsync(-1, mode);
        // Set before FinishLoads sees the request; a non-empty error there means failure without
        // an attempt to load index -1.
        op->error = "scene \"" + name + "\" is not in the build list";
        return op;
    }
    return LoadSceneAsync(index, mode);
}

std::shared_ptr<AsyncOperation> World::UnloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    auto req = std::make_unique<LoadRequest>();
    // The name is looked up when the request runs, so a scene whose load was queued earlier can be
    // named here.
    req->unloadName = name;
    req->frame = loadsDueThisFrame_ ? clock_.frameCount - 1 : clock_.frameCount;
    req->op = op;
    loads_.push_back(std::move(req));
    return op;
}

bool World::LoadScene(int buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= int(buildList_.size())) {
        Log::Error("scene build index " + std::to_string(buildIndex) + " is not in the build list");
        return false;
    }
    std::string error;
    auto scene = std::make_unique<Scene>(SceneNameOf(buildList_[buildIndex]), buildList_[buildIndex], buildIndex);
    Scene* s = scene.get();
    // Built before anything is unloaded, so bad content leaves the loaded scenes as they were. Its
    // entities stay asleep until the scene is marked loaded below.
    if (!BuildScene(*s, mode, &error)) {
        Log::Error(error);
        // A failed build may have left some entities, which are destroyed while their scene object
        // still exists.
        UnloadNow(*s);
        return false;
    }
    if (mode == LoadSceneMode::Single) {
        // The old scenes leave scenes_ before their hooks run, so lookups during the unload no
        // longer find them. `old` keeps the Scene objects alive for the events, raised after all
        // of them are empty.
        auto old = std::move(scenes_);
        scenes_.clear();
        activeScene_ = nullptr;
        for (auto& o : old) UnloadNow(*o);
        for (auto& o : old) sceneUnloaded.Raise(*o);
    }
    scenes_.push_back(std::move(scene));
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = s;
    // Every root is in place before the first Awake, so scene objects can find each other.
    // A root's Awake may move it away (DontDestroyOnLoad): wake a snapshot, each root still alive.
    s->loaded_ = true;
    std::vector<Ref<Entity>> roots;
    for (auto& r : s->roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (Entity* e = r.Get(); e && e->GetScene()) e->RefreshActive(e->GetScene()->loaded_);
    sceneLoaded.Raise(*s, mode);
    return true;
}

bool World::BuildScene(Scene& scene, LoadSceneMode mode, std::string* error) {
    if (!sceneBuilder_) {
        *error = "no scene builder installed";
        return false;
    }
    return sceneBuilder_(scene, error);
}

void World::FinishLoads() {
    // Cleared first, so a load requested by an Awake or a completion callback below waits for the
    // next frame.
    loadsDueThisFrame_ = false;
    if (loads_.empty()) return;
    std::vector<std::unique_ptr<LoadRequest>> due;
    for (auto it = loads_.begin(); it != loads_.end();) {
        if ((*it)->frame < clock_.frameCount) {
            // Taken out of the queue before any work, since that work can add requests to loads_.
            due.push_back(std::move(*it));
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : due) {
        auto& op = *r->op;
        if (!r->unloadName.empty()) {
            Scene* s = GetSceneByName(r->unloadName);
            if (!s) {
                op.failed = true;
                op.error = "scene \"" + r->unloadName + "\" is not loaded";
                Log::Error(op.error);
            } else {
                UnloadNow(*s);
                std::unique_ptr<Scene> keep;
                for (auto it = scenes_.begin(); it != scenes_.end(); ++it)
                    if (it->get() == s) {
                        // Holds the scene past its removal from the list, so listeners of the
                        // event get a valid object.
                        keep = std::move(*it);
                        scenes_.erase(it);
                        break;
                    }
                // Without its active scene the world falls back on the first one still loaded, or
                // on none.
                if (activeScene_ == s) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
                sceneUnloaded.Raise(*keep);
            }
        } else if (!op.error.empty()) {
            op.failed = true;
            Log::Error(op.error);
        } else if (!LoadScene(r->buildIndex, r->mode)) {
            op.failed = true;
            op.error = "loading scene " + std::to_string(r->buildIndex) + " failed";
        }
        // A failed request also ends as done with full progress, so code waiting on isDone is
        // released; `failed` tells the outcome.
        op.progress = 1;
        op.isDone = true;
        auto callbacks = std::move(op.completed);
        op.completed.clear();
        for (auto& cb : callbacks) cb(op);
    }
}

void World::UnloadNow(Scene& scene) {
    // Looks at the list afresh each round, as destroy hooks may add or move roots.
    while (!scene.roots_.empty()) {
        Entity* root = scene.roots_.back().get();
        DestroyEntityNow(*root);
        // A root whose hooks moved it elsewhere is no longer ours to remove.
        if (!scene.roots_.empty() && scene.roots_.back().get() == root) scene.roots_.pop_back();
    }
    scene.loaded_ = false;
}

// Accepts a scene from the loaded list; null and the persistent scene are refused and leave the
// active one unchanged.
bool World::SetActiveScene(Scene* scene) {
    for (auto& s : scenes_)
        if (s.get() == scene) {
            activeScene_ = scene;
            return true;
        }
    return false;
}

Scene* World::GetSceneByName(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

// The implicit "Untitled" scene carries index -1, so asking for -1 can return it.
Scene* World::GetSceneByBuildIndex(int index) const {
    for (auto& s : scenes_)
        if (s->BuildIndex() == index) return s.get();
    return nullptr;
}

// The vector is a snapshot, but its pointers are valid only until their scenes are unloaded.
std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> v;
    for (auto& s : scenes_) v.push_back(s.get());
    return v;
}

}  // namespace engine
