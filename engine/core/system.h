#pragma once
// Engine layers that run every frame (physics, animators, cameras, renderer, interface, input)
// plug into the frame loop as systems. Each registers a factory; every world creates them all.
//
// Frame order: Input -> fixed steps (FixedUpdate of components, then FixedStep of systems:
// physics steps and delivers contacts) -> Update, routines -> PostUpdate (animators) -> LateUpdate of
// components, then LateUpdate of systems -> Cameras -> Render -> end-of-frame routines -> EndOfFrame
// of systems -> deferred destroys and completions.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class Entity;

class System {
public:
    virtual ~System() = default;
    virtual void Input() {}
    virtual void FixedStep(float dt) {}
    virtual void PostUpdate() {}
    virtual void LateUpdate() {}
    virtual void Cameras() {}
    virtual void Render() {}
    virtual void EndOfFrame() {}
    // Called before an entity and its components are deleted (after their OnDestroy).
    virtual void OnEntityDestroyed(Entity& entity) {}
    // A lower order runs first within each phase.
    virtual int Order() const { return 0; }

    World& GetWorld() const { return *world_; }

private:
    friend class World;
    World* world_ = nullptr;
};

using SystemFactory = std::function<std::unique_ptr<System>(World&)>;
void RegisterSystem(const std::string& name, SystemFactory factory);
const std::vector<std::pair<std::string, SystemFactory>>& RegisteredSystems();

namespace detail {
struct SystemRegistrar {
    SystemRegistrar(const char* name, SystemFactory f) { RegisterSystem(name, std::move(f)); }
};
}  // namespace detail

}  // namespace engine

// In a .cpp file: ENGINE_REGISTER_SYSTEM(PhysicsWorld) — the type needs a constructor taking World&.
#define ENGINE_REGISTER_SYSTEM(Type)                                                        \
    static ::engine::detail::SystemRegistrar engine_system_registrar_##Type(               \
        #Type, [](::engine::World& w) -> std::unique_ptr<::engine::System> {               \
            return std::make_unique<Type>(w);                                               \
        })
