#pragma once
// The heroine's movement states and the switcher they ask for a change. A state keeps its fields
// between activations; Start resets what it needs.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/kinds.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/core/enums.h"
#include "game/core/saves/data_provider.h"
#include "game/states/movement.h"
#include "game/states/rotate_forward.h"

namespace game {

class PlayerHandler;
class BaseState;
class IPlayerStateSwitcher;
class TouchInput;
class CameraController;
class PlayerSettings;

// What the machine hands every state it creates. Each state registers its factory next to its code:
//   ENGINE_REGISTER_KIND_WITH(BaseState, IdleState, [](const StateSetup& s) {
//       return std::make_unique<IdleState>(s.player, s.switcher, s.touchInput, s.settings); });
// and is found by type (FindState<IdleState>()), so adding one rewires nothing.
struct StateSetup {
    PlayerHandler* player = nullptr;
    IPlayerStateSwitcher* switcher = nullptr;
    TouchInput* touchInput = nullptr;
    CameraController* camera = nullptr;
    std::shared_ptr<const PlayerSettings> settings;  // never null
};

class IPlayerStateSwitcher {
public:
    virtual ~IPlayerStateSwitcher() = default;
    // Stops the current state, announces `next`, starts it with `data` and makes it current.
    // Switching to the current state restarts it.
    virtual void SwitchStateTo(BaseState& next, const IDataProvider* data) = 0;
    // Announces `state` and makes it current, without Stop or Start (transitions call those).
    virtual void SwitchState(BaseState& state) = 0;
    virtual BaseState* GetCurrentState() const = 0;
    virtual const std::vector<std::unique_ptr<BaseState>>& AllStates() const = 0;

    // The first registered state that is a T (or derives from T).
    template <class T>
    T* FindState() const {
        for (auto& s : AllStates())
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    template <class T>
    void SwitchState(const IDataProvider* data = nullptr) {
        if (T* t = FindState<T>()) SwitchStateTo(*t, data);
    }
};

class BaseState {
public:
    using KindRegistry = engine::Kinds<BaseState, const StateSetup&>;
    static constexpr float RAYCAST_LENGHT = 4;

    BaseState(PlayerHandler* player, IPlayerStateSwitcher* stateSwitcher);
    virtual ~BaseState() = default;
    BaseState(const BaseState&) = delete;
    BaseState& operator=(const BaseState&) = delete;

    // Ends every subscription of the state (both lists below) after DisposeObject.
    virtual void Dispose() {
        DisposeObject();
        _running.Clear();
        _subscriptions.Clear();
    }
    virtual void Start(const IDataProvider* dataProvider) = 0;
    virtual void Stop() = 0;
    virtual void LogicLateUpdate() = 0;
    virtual void LogicUpdate() = 0;
    // The heroine entered the finish trigger.
    virtual void FinishLogic() = 0;
    // Any of four downward rays from the middle of her collider's faces hits the ground mask.
    virtual bool IsControllerGrounded() const;
    // What the state must undo besides its subscriptions, which end by themselves.
    virtual void DisposeObject() {}

    // Its identifier; the member name is the type name (camera keys, log lines).
    virtual PlayerStates Id() const = 0;
    std::string Name() const { return engine::EnumName(Id()); }

    void Movement(engine::Vec3 direction, float speedForward, float speedSide);
    void ToRotateMovingForward(engine::Vec3 offset, engine::Vec3 direction);
    void SetMovement(std::unique_ptr<IMovement> movement) { _movement = std::move(movement); }
    void SetRotate(std::unique_ptr<IRotateForward> rotate) { _rotateForward = std::move(rotate); }
    IMovement* GetMovement() const { return _movement.get(); }

protected:
    // Plays through the heroine's animation component, if she has one.
    void PlayAnimation(AnimationState state) const;
    PlayerHandler* Player() const { return _player.Get(); }

    engine::Ref<PlayerHandler> _player;
    IPlayerStateSwitcher* _stateSwitcher;
    // Subscriptions of one activation: made in Start, ended by clearing the list in Stop.
    engine::Subscriptions _running;
    // Subscriptions for the state's whole life (made at construction); they end with it.
    engine::Subscriptions _subscriptions;
    std::unique_ptr<IMovement> _movement;
    std::unique_ptr<IRotateForward> _rotateForward;
};

#define SNACK_STATE_ID(Name) \
    PlayerStates Id() const override { return PlayerStates::Name; }

}  // namespace game
