#pragma once
// The running game: scenes, the frame loop, clocks, systems and deferred work. One world is current
// at a time; components reach it through World::Current().
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/system.h"

namespace engine {

class Entity;
class Component;
class Object;

struct WorldOptions {
    bool headless = true;
    // False when nobody will see the frames (a headless game run): the interface is still laid out
    // and hit-tested, but builds no draw lists, and what only shows (a decoration's pose or bobbing)
    // stands still. Tests that look at the draw lists or at those keep it on.
    bool drawInterface = true;
    std::string assetsDir = SNACK_ASSETS_DIR;
    int screenWidth = 540;   // logical screen, pixels
    int screenHeight = 960;
};

// Builds a scene's entities from its content file; installed by the content layer.
using SceneBuilder = std::function<bool(Scene& scene, std::string* error)>;

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    static World& Get();  // Current(), which must exist

    const WorldOptions& Options() const { return options_; }
    bool Headless() const { return options_.headless; }
    int ScreenWidth() const { return options_.screenWidth; }
    int ScreenHeight() const { return options_.screenHeight; }
    void SetScreenSize(int width, int height);

    // One frame. unscaledDelta is the real frame time (the fixed virtual step when headless).
    void Step(float unscaledDelta);
    // Steps n frames of 1/TargetFrameRate seconds each.
    void StepFrames(int n);
    // Steps frames until the game clock has advanced by `seconds` (or the condition holds).
    void StepSeconds(float seconds);
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 6000);

    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Entities. New entities go to the active scene (or under `parent`), active.
    Entity* CreateEntity(const std::string& name = "Entity", Entity* parent = nullptr);
    // Places an entity built elsewhere (templates) into the active scene or under a parent. Its
    // activation (Awake/OnEnable) follows.
    Entity* Adopt(std::unique_ptr<Entity> entity, Entity* parent = nullptr, Scene* scene = nullptr);
    void Destroy(Object* object);            // deferred to the end of the frame
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(Entity* entity);  // keeps the root of `entity` across single loads
    Entity* Find(const std::string& pathOrName) const;       // active entities, any loaded scene
    Entity* FindWithTag(const std::string& tag) const;
    std::vector<Entity*> FindAllWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    void ForEachRoot(const std::function<void(Entity&)>& f) const;

    // Scenes. The build list comes from assets/build.json.
    void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    void SetBuildList(std::vector<std::string> scenePaths);
    const std::vector<std::string>& BuildList() const { return buildList_; }
    // A load or unload asked for during a frame completes at that frame's end, after its end-of-frame
    // routines (a button's restart shows the new scene in the next frame); one asked for between
    // frames, or while loads are being completed, at the end of the next frame.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);  // at once
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    Scene* GetActiveScene() const { return activeScene_; }
    bool SetActiveScene(Scene* scene);
    Scene* GetSceneByName(const std::string& name) const;
    Scene* GetSceneByBuildIndex(int index) const;
    std::vector<Scene*> LoadedScenes() const;  // load order, without the survivors' scene
    Scene& PersistentScene() { return *persistent_; }
    Event<Scene&, LoadSceneMode> sceneLoaded;
    Event<Scene&> sceneUnloaded;

    // Systems.
    template <class T>
    T* GetSystem() const {
        auto it = systemsByType_.find(typeid(T));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }
    void AddSystem(std::unique_ptr<System> system);

    // Runs a callback at the end of this frame with the deferred work (completions).
    void PostEndOfFrame(std::function<void()> callback);

    // Clock state (read through engine::Time).
    struct Clock {
        float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, timeScale = 1;
        double time = 0, fixedTime = 0, unscaledTime = 0, realTime = 0, fixedAccumulator = 0;
        long long frameCount = 0;
        bool inFixedStep = false;
        bool inEndOfFrame = false;
        int targetFrameRate = 60;
        float maximumDeltaTime = 1.0f / 3.0f;
    };
    Clock& GetClock() { return clock_; }

    // Where the wall-clock time of the last frame went, measured only while profiling is on
    // (benchmarks and profile runs; off, a frame reads no clock for it).
    struct FrameProfile {
        double fixedSteps = 0;  // seconds: FixedUpdate, physics steps and their callbacks
        double update = 0;      // input, Update, routines, animators, LateUpdate, cameras
        double render = 0;      // visibility, planning, drawing and presenting
        double endOfFrame = 0;  // end-of-frame routines, destroys, completed loads
        int fixedStepCount = 0;
        double Total() const { return fixedSteps + update + render + endOfFrame; }
        double LogicAndPhysics() const { return Total() - render; }
    };
    void SetProfiling(bool on) { profiling_ = on; }
    bool Profiling() const { return profiling_; }
    const FrameProfile& LastFrameProfile() const { return profile_; }

    // Lifecycle plumbing used by Entity and Component.
    void ActivateComponent(Component& c);    // Awake if needed, OnEnable, schedule Start
    void DeactivateComponent(Component& c);  // OnDisable, stop routines
    void ScheduleRoutine(std::shared_ptr<RoutineTask> task);
    void ResumeRoutine(RoutineTask& task);

private:
    friend class Transform;
    struct LoadRequest;
    void RunStarts();
    int RunFixedSteps();  // how many ran
    enum class RoutinePhase { Fixed, Update, EndOfFrame };
    void RunRoutines(RoutinePhase phase);
    enum class Hook { Fixed, Update, Late };
    void Dispatch(Hook hook);
    void CompactDispatch();
    static std::uint8_t HooksOf(Component& c);  // the frame hooks its type overrides
    void Hooked(std::size_t entry);              // puts a dispatch entry into its hook lists
    void FlushDestroys();
    void FinishLoads();
    bool BuildScene(Scene& scene, LoadSceneMode mode, std::string* error);
    void UnloadNow(Scene& scene);
    void DestroyEntityNow(Entity& e);
    void DestroyComponentNow(Component& c);
    std::unique_ptr<Entity> Detach(Entity& e);
    int ResolveSceneIndex(const std::string& name) const;

    WorldOptions options_;
    Clock clock_;
    bool quitRequested_ = false;
    World* previous_ = nullptr;
    bool profiling_ = false;
    bool loadsDueThisFrame_ = false;  // inside a frame, before its loads are completed
    FrameProfile profile_;

    std::vector<std::unique_ptr<Scene>> scenes_;  // load order
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    std::vector<std::string> buildList_;
    SceneBuilder sceneBuilder_;
    std::vector<std::unique_ptr<LoadRequest>> loads_;

    std::vector<Component*> dispatch_;      // live components in enabling order (null = removed)
    std::vector<std::uint8_t> dispatchHooks_;  // per entry: which frame hooks its type overrides
    // Per hook, the live components that override it, in enabling order (null = removed), and each
    // entry's place in those lists.
    std::vector<Component*> hooked_[3];
    std::vector<std::array<int, 3>> hookedIndex_;
    std::vector<Ref<Component>> pendingStart_;  // may outlive its components
    std::size_t dispatchHoles_ = 0;
    std::vector<std::pair<Object*, std::shared_ptr<ObjectLife>>> pendingDestroy_;
    std::vector<std::function<void()>> endOfFrame_;
    std::vector<std::shared_ptr<RoutineTask>> routines_;

    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> systemsByType_;
};

// Shorthands for the current world.
inline void Destroy(Object* object) { World::Get().Destroy(object); }

}  // namespace engine

#include "engine/core/entity.h"

namespace engine {

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachRoot([&](Entity& root) {
        if (!found) found = root.GetComponentInChildren<T>(includeInactive);
    });
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> all;
    ForEachRoot([&](Entity& root) {
        auto v = root.GetComponentsInChildren<T>(includeInactive);
        all.insert(all.end(), v.begin(), v.end());
    });
    return all;
}

}  // namespace engine
