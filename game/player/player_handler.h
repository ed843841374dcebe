#pragma once
// The heroine's component: everything else acts on her through it. It owns her health (which is
// also her size and her weight against obstacles), asks whatever she touches what happens and
// announces the answer through its events; the movement states listen and move the body.
#include <memory>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/layer_mask.h"
#include "game/core/enums.h"
#include "game/obstacles/contracts.h"
#include "game/player/health_system.h"
#include "game/player/player_events.h"

namespace engine {
class Collider;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

class PlayerSystem;
class SurfaceSlider;
class PlayerAnimations;
class PlayerFx;
class VibroPlayer;
class AssGrow2;
class InventoryEat;
class BeamFall;

class PlayerHandler : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;

    // Instantiates the heroine's template at the spawn point (the origin without one), gives her a
    // health system of (max, min) = truncated `healths` starting at 0, and runs Setup. The caller
    // then sets the state machine up with her.
    static PlayerHandler* CreatePlayer(const engine::Template& playerTemplate, engine::Vec2 healths,
                                       PlayerSystem* playerSystem, const engine::Transform* spawnPoint);

    void Setup(std::shared_ptr<HealthSystem> healthSystem, PlayerSystem* playerSystem);

    // The heroine a collider belongs to (her collider sits below her root), or null.
    static PlayerHandler* Of(const engine::Collider& collider);

    // Health as a float; obstacles get Weight(), its truncation toward zero.
    float GetWeight() const;
    int Weight() const;
    bool IsFinish() const { return _isFinish; }
    bool IsDead() const { return _isDead; }

    engine::Collider* GetCollider() const { return _collider.Get(); }
    engine::Rigidbody* GetRigitbody() const { return _rigidbody.Get(); }
    SurfaceSlider* GetSurfaceSlider() const { return _surfaceSlider.Get(); }
    engine::LayerMask GetLayerMask() const { return _layerMask; }
    PlayerAnimations* ToPlayerAnimations() const { return _playerAnimations.Get(); }
    PlayerFx* GetPlayerFx() const { return _playerFx.Get(); }
    PlayerSystem* GetPlayerSystem() const { return _playerSystem.Get(); }
    AssGrow2* GetAssGrow() const { return _assGrow.Get(); }
    InventoryEat* GetInventoryEat() const { return _inventoryEat.Get(); }
    // The body mesh whose two blend shapes show her size (null before the figure is built).
    engine::SkinnedMeshRenderer* BodyRenderer() const;

    engine::Transform* RootPlayer() const { return Tr(_rootPlayer); }
    engine::Transform* RootSkinPlayer() const { return Tr(_rootSkinPlayer); }
    engine::Transform* RootHipsPlayer() const { return Tr(_rootHipsPlayer); }
    void SetRootHipsPlayer(engine::Entity* e) { _rootHipsPlayer = e; }
    game::BeamFall* BeamFall() const;
    HealthSystem* GetHealthSystem() const { return _healthSystem.get(); }
    void SetHealthSystem(std::shared_ptr<HealthSystem> healthSystem);

    void DamagePlayer(int damage);
    void HealthUpate(int health);
    void PunchPlayer(engine::Vec3 punchDirection);
    void AlternativeFinish(float percentSlow);
    void JumpAcrossObstacle(engine::Transform* destination, engine::Transform* hight, float forceJump, JumpView jumpView);
    void SneakObstacle(float speedForward, float speedSide, const InfoSneak& infoSneak);
    void ToNotSneak();
    void FinishBonusAssTap(int health, int praise);

    engine::Event<const ObstaclePosition&> OnMovePosition;
    engine::Event<const ObstaclePosition&> OnJumpPosition;
    engine::Event<const FinishMoveArgs&> OnAlternativeFinish;
    engine::Event<const SneakEventArgs&> OnSneakPlayer;
    engine::Event<> OnNotSneakPlayer;
    engine::Event<const JumpEventArgs&> OnJumpPlayer;
    engine::Event<> OnDeadPlayer;
    engine::Event<const EnemyEventArgs&> OnPunch;
    engine::Event<const EnemyEventArgs&> OnPunchAss;
    engine::Event<const WallEventArgs&> OnPunchWall;
    engine::Event<int> OnHealthChange;  // signed amount of a pickup
    engine::Event<> OnPraisePlayer;
    // Raised by obstacles: true narrows her side limits to (x = left, y = right), false restores them.
    engine::Event<bool, engine::Vec2> OnClampVerticalWell;
    engine::Event<engine::Vec3> OnFanActive;

    // Runs the trigger-entry dispatch for one collider (the engine's callback forwards here).
    void DispatchTriggerEnter(engine::Collider& other);

protected:
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override { DispatchTriggerEnter(other); }
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

private:
    static engine::Transform* Tr(const engine::Ref<engine::Entity>& e) { return e ? &e->GetTransform() : nullptr; }
    void OnHealthChanged(HealthSystem& sender, const OnHealthEventArgs& e);
    void OnDead(HealthSystem& sender);
    void ShowProp(engine::Ref<engine::Entity>& prop);
    void OnGameLeftBurger() { ShowProp(_burgerLeft); }
    void OnGameRightBurger() { ShowProp(_burgerRight); }
    void OnGameLeftBrocoli() { ShowProp(_brocoliLeft); }
    void OnGameRightBrocoli() { ShowProp(_brocoliRight); }
    void OnGameEatHide();

    // Authored.
    engine::Ref<engine::Entity> _rootPlayer;
    engine::Ref<engine::Entity> _rootSkinPlayer;
    engine::Ref<engine::Entity> _rootHipsPlayer;
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::LayerMask _layerMask;
    engine::Ref<engine::Entity> _burgerLeft, _burgerRight, _brocoliLeft, _brocoliRight;

    // Found in Setup.
    engine::Ref<engine::Collider> _collider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<InventoryEat> _inventoryEat;
    engine::Ref<PlayerAnimations> _playerAnimations;
    engine::Ref<AssGrow2> _assGrow;
    engine::Ref<game::BeamFall> _beamFall;
    engine::Ref<PlayerFx> _playerFx;
    engine::Ref<VibroPlayer> _vibroPlayer;

    std::shared_ptr<HealthSystem> _healthSystem;
    engine::Subscriptions _healthListeners;  // on _healthSystem, replaced with it
    engine::Subscriptions _hubListeners;     // the hub's hand-prop and finish-tap events, from Setup on
    engine::Ref<PlayerSystem> _playerSystem;
    bool _isFinish = false;
    bool _isDead = false;
    engine::Ref<IObstacle> _lastObstacle;
    StateAssGrow _stateAssGrow = StateAssGrow::None;
};

}  // namespace game
