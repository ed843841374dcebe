/*
 * Turns contacts into health changes and events for the heroine. On a trigger entry the touched
 * entity is searched for each contract, the contract is asked for its answer, and the answer
 * becomes an event or a health change. Health changes return through the health system's event,
 * which asks the current obstacle again and resizes her figure. Setup has to run first, since it
 * finds the parts and subscribes to the events. The finish and death flags stay set once raised,
 * and both keep a deadly obstacle from announcing another death.
 */
#include "game/player/player_handler.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/primitive_colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/body_mesh.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/game_events.h"
#include "game/growth/ass_grow2.h"
#include "game/growth/inventory_eat.h"
#include "game/growth/subjects.h"
#include "game/player/player_animations.h"
#include "game/player/player_fx.h"
#include "game/player/surface_slider.h"
#include "game/states/beam_rig.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(PlayerHandler);

namespace {
// The finish bonus lets her outgrow the run's maximum up to this fixed size.
constexpr float kFinishBonusMaxHealth = 37;
}  // namespace

void PlayerHandler::Reflect(engine::Fields& f) {
    f("_rootPlayer", _rootPlayer)("_rootSkinPlayer", _rootSkinPlayer)("_rootHipsPlayer", _rootHipsPlayer)(
        "_surfaceSlider", _surfaceSlider)("_layerMask", _layerMask)("_burgerLeft", _burgerLeft)(
        "_burgerRight", _burgerRight)("_brocoliLeft", _brocoliLeft)("_brocoliRight", _brocoliRight);
}

PlayerHandler* PlayerHandler::CreatePlayer(const engine::Template& playerTemplate, engine::Vec2 healths,
                                           PlayerSystem* playerSystem, const engine::Transform* spawnPoint) {
    // Only the position comes from the spawn point; its rotation is not used.
    const engine::Vec3 position = spawnPoint ? spawnPoint->Position() : engine::Vec3{0, 0, 0};
    engine::Entity* copy = engine::Instantiate(playerTemplate, position, engine::Quat{1, 0, 0, 0});
    if (!copy) return nullptr;
    auto* player = copy->GetComponent<PlayerHandler>();
    if (!player) {
        engine::Log::Error(playerTemplate.Path() + ": the heroine's template has no PlayerHandler");
        // The copy is already in the world, so it is removed again before failing; otherwise a
        // figure without a handler would stay in the level.
        engine::World::Get().Destroy(copy);
        return nullptr;
    }
    auto health = std::make_shared<HealthSystem>(std::trunc(healths.x), std::trunc(healths.y), 0.0f);
    player->Setup(std::move(health), playerSystem);
    return player;
}

PlayerHandler* PlayerHandler::Of(const engine::Collider& collider) {
    return collider.GetEntity().GetComponentInParent<PlayerHandler>();
}

void PlayerHandler::Setup(std::shared_ptr<HealthSystem> healthSystem, PlayerSystem* playerSystem) {
    _playerSystem = playerSystem;
    // A capsule is preferred, and any other collider serves only when there is none.
    _collider = GetComponentInChildren<engine::CapsuleCollider>(true);
    if (!_collider) _collider = GetComponentInChildren<engine::Collider>(true);
    _rigidbody = GetComponent<engine::Rigidbody>();
    _inventoryEat = GetComponentInChildren<InventoryEat>(true);
    _assGrow = GetComponentInChildren<AssGrow2>(true);
    _playerAnimations = GetComponent<PlayerAnimations>();
    if (!_playerAnimations) _playerAnimations = GetComponentInChildren<PlayerAnimations>(true);
    _playerFx = GetComponentInChildren<PlayerFx>(true);
    _vibroPlayer = GetComponentInChildren<VibroPlayer>(true);
    _beamFall = GetComponentInChildren<game::BeamFall>(true);
    // An authored reference wins; the search only fills an empty one.
    if (!_surfaceSlider) _surfaceSlider = GetComponentInChildren<SurfaceSlider>(true);
    // The figure builds its bones when it awakes, so the template cannot name the hips.
    if (!_rootHipsPlayer)
        if (auto* figure = GetComponentInChildren<engine::BodyFigure>(true)) _rootHipsPlayer = figure->Bone("hips");

    // Subscribes after the parts are found, so the first health change can already reach _assGrow.
    SetHealthSystem(std::move(healthSystem));
    if (_hubListeners.Empty())  // a second Setup keeps the first registrations
        _hubListeners.Add(GameEvents::OnFinishBonusAssTap, this, &PlayerHandler::FinishBonusAssTap)
            .Add(GameEvents::OnGameLeftBurger, this, &PlayerHandler::OnGameLeftBurger)
            .Add(GameEvents::OnGameRightBurger, this, &PlayerHandler::OnGameRightBurger)
            .Add(GameEvents::OnGameLeftBrocoli, this, &PlayerHandler::OnGameLeftBrocoli)
            .Add(GameEvents::OnGameRightBrocoli, this, &PlayerHandler::OnGameRightBrocoli)
            .Add(GameEvents::OnGameEatHide, this, &PlayerHandler::OnGameEatHide);
}

void PlayerHandler::SetHealthSystem(std::shared_ptr<HealthSystem> healthSystem) {
    // The old registrations go while the old system is still held: replacing the pointer may
    // destroy it, and keeping them would let a system still owned elsewhere go on resizing her. A
    // null system is accepted and leaves her with no health listeners.
    _healthListeners.Clear();
    _healthSystem = std::move(healthSystem);
    if (!_healthSystem) return;
    _healthListeners.Add(_healthSystem->OnHealthChanged, this, &PlayerHandler::OnHealthChanged)
        .Add(_healthSystem->OnDead, this, &PlayerHandler::OnDead);
}

game::BeamFall* PlayerHandler::BeamFall() const { return _beamFall.Get(); }

float PlayerHandler::GetWeight() const { return _healthSystem ? _healthSystem->GetHealth() : 0.0f; }

// Truncation means a health of 29.9 counts as 29 against an obstacle's limit.
int PlayerHandler::Weight() const { return static_cast<int>(std::trunc(GetWeight())); }

engine::SkinnedMeshRenderer* PlayerHandler::BodyRenderer() const {
    // A figure's body is returned even when it is null; the general search is for a heroine
    // without a figure.
    if (auto* figure = GetComponentInChildren<engine::BodyFigure>(true)) return figure->Body();
    return GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
}

// The movement states are driven from here: LogicUpdate on the fixed step and LogicLateUpdate in
// LateUpdate. Nothing runs until the player system has a current state.
void PlayerHandler::FixedUpdate() {
    if (auto* system = _playerSystem.Get())
        if (BaseState* state = system->GetCurrentState()) state->LogicUpdate();
}

void PlayerHandler::LateUpdate() {
    if (auto* system = _playerSystem.Get())
        if (BaseState* state = system->GetCurrentState()) state->LogicLateUpdate();
}

void PlayerHandler::DamagePlayer(int damage) {
    // Set before Damage, because the change event fires inside that call and OnHealthChanged hands
    // this direction to the figure.
    _stateAssGrow = StateAssGrow::Down;
    if (_healthSystem) _healthSystem->Damage(static_cast<float>(damage));
}

void PlayerHandler::HealthUpate(int health) {
    if (!_healthSystem) return;
    // The sign chooses the direction: -5 removes 5 and 8 adds 8. Zero goes the healing way and
    // still raises the events.
    if (health < 0) {
        _stateAssGrow = StateAssGrow::Down;
        _healthSystem->Damage(static_cast<float>(-health));
    } else {
        _stateAssGrow = StateAssGrow::Up;
        _healthSystem->Heal(static_cast<float>(health));
    }
    // Carries the requested amount, not the change after clamping: at 35 of 36, a pickup of 8
    // lifts health by 1 but reports 8. It comes after the health system's own events, so listeners
    // read the new health.
    OnHealthChange.Raise(health);
}

void PlayerHandler::PunchPlayer(engine::Vec3 punchDirection) {
    EnemyEventArgs e;
    e.PunchDirection = punchDirection;
    e.TypeFightAss = TypeFightAss::Well;
    OnPunch.Raise(e);
}

void PlayerHandler::AlternativeFinish(float percentSlow) {
    // Set before the event, so listeners already see IsFinish() true.
    _isFinish = true;
    OnAlternativeFinish.Raise({percentSlow});
}

void PlayerHandler::JumpAcrossObstacle(engine::Transform* destination, engine::Transform* hight, float forceJump,
                                       JumpView jumpView) {
    JumpEventArgs e;
    // A null transform becomes an empty reference, which listeners have to check for.
    e.Destination = destination ? &destination->GetEntity() : nullptr;
    e.HeightJump = hight ? &hight->GetEntity() : nullptr;
    e.ForceJump = forceJump;
    e.JumpViewPlayer = jumpView;
    OnJumpPlayer.Raise(e);
}

void PlayerHandler::SneakObstacle(float speedForward, float speedSide, const InfoSneak& infoSneak) {
    OnSneakPlayer.Raise({speedForward, speedSide, infoSneak});
}

void PlayerHandler::ToNotSneak() { OnNotSneakPlayer.Raise(); }

void PlayerHandler::OnHealthChanged(HealthSystem&, const OnHealthEventArgs& e) {
    // Standing inside an obstacle, a new weight may change its answer (floor glass gives way).
    if (IObstacle* last = _lastObstacle.Get()) last->Impact(Weight(), *this);
    // The direction comes from the last DamagePlayer or HealthUpate call; a change made directly
    // on the health system reuses it.
    if (AssGrow2* grow = _assGrow.Get()) {
        grow->SetAssSize(e.Health);
        grow->Switch(e.Health, _stateAssGrow);
    }
}

void PlayerHandler::OnDead(HealthSystem&) {
    // Set first: a listener that kills her again must not announce a second death.
    const bool first = !_isDead;
    _isDead = true;
    // Further deaths end here, so OnDeadPlayer is raised once for this component.
    if (!first) return;
    OnDeadPlayer.Raise();
    engine::Log::Line("Dead");
}

// One entity may answer several contracts, and their order matters: food comes first, so an
// obstacle on the same entity is asked with the new weight. A deadly obstacle, an enemy without an
// answer and a positive obstacle she is heavy enough for all return early, which skips the
// contracts below them.
void PlayerHandler::DispatchTriggerEnter(engine::Collider& other) {
    engine::Entity& e = other.GetEntity();

    if (auto* subject = e.GetComponent<ISubjects>()) {
        HealthUpate(subject->TakeSubject());
        if (InventoryEat* inventory = _inventoryEat.Get()) inventory->AddToInventoryEat(*subject);
    }

    if (auto* obstacle = e.GetComponent<IObstacle>()) {
        // Remembered so that OnHealthChanged can ask it again while she stands inside. It is
        // stored before Impact, so a health change made during that call already reaches this
        // obstacle, which must cope with being asked again.
        _lastObstacle = obstacle;
        obstacle->Impact(Weight(), *this);
        // Dead already, she has nothing left to lose: a second deadly zone on the way down is silent.
        if (obstacle->IsDeath() && !_isFinish && !_isDead) {
            EnemyEventArgs punch;
            punch.PunchDirection = engine::Math::Forward;
            punch.IsDead = true;
            punch.IsFinish = _isFinish;
            // Announces a deadly hit without setting _isDead; that happens in OnDead, once the
            // health system reports the death.
            OnPunch.Raise(punch);
            return;
        }
    }

    if (auto* wall = e.GetComponent<IWall>()) {
        InfoWall info = wall->Impact(*this);
        OnPunchWall.Raise({info.PositionEnd, info.IsDamage});
    }

    if (auto* enemy = e.GetComponent<IEnemy>()) {
        // An empty answer means this enemy has nothing to announce, and it ends the whole
        // dispatch.
        std::optional<EnemyFightByPlayer> answer = enemy->Impact(*this);
        if (!answer) return;
        EnemyEventArgs punch;
        punch.PunchDirection = answer->DirectionPlayer;
        punch.IsDead = answer->IsDeath;
        punch.IsFinish = _isFinish;
        // A named fight type goes to OnPunchAss with no delay. The rest go to OnPunch, whose
        // listeners are told that the hit lands 0.2 s later.
        if (answer->TypeFightAss != TypeFightAss::None) {
            punch.TypeFightAss = answer->TypeFightAss;
            OnPunchAss.Raise(punch);
        } else {
            punch.TimeDuration = 0.2f;
            OnPunch.Raise(punch);
        }
    }

    if (auto* positive = e.GetComponent<IPositiveObstacle>()) {
        const ObstaclePosition way = positive->GetPostionWay(*this);
        // Compares the untruncated weight: with a limit of 20, a health of 19.9 still raises the
        // event, while 20 returns without one.
        if (GetWeight() >= static_cast<float>(way.MoreThenPlayerHealth)) return;
        if (way.TypeObstacle == TypeObstaclePositiv::Beam) OnMovePosition.Raise(way);
        else OnJumpPosition.Raise(way);
    }

    if (auto* sneak = e.GetComponent<ISneak>()) {
        // The callback may be run after this call, so it holds a reference that is checked first
        // instead of a bare this pointer.
        engine::Ref<PlayerHandler> self(this);
        sneak->Sneak([self](float forward, float side, const InfoSneak& info) {
            if (self) self->SneakObstacle(forward, side, info);
        });
    }

    if (auto* jumping = e.GetComponent<IJumping>()) {
        // Guarded in the same way as the sneak callback. The weight is passed as it stands at the
        // moment of contact, after any food on the same entity.
        engine::Ref<PlayerHandler> self(this);
        jumping->Jump(
            [self](engine::Transform* destination, engine::Transform* hight, float force, JumpView view) {
                if (self) self->JumpAcrossObstacle(destination, hight, force, view);
            },
            Weight());
    }

    if (auto* finish = e.GetComponent<IFinish>()) {
        finish->OnFinishGame();
        // Set before FinishLogic, so the states it reaches already see IsFinish() true.
        _isFinish = true;
        if (auto* system = _playerSystem.Get()) system->FinishLogic();
    }
}

void PlayerHandler::OnTriggerExit(engine::Collider& other) {
    engine::Entity& e = other.GetEntity();
    if (auto* obstacle = e.GetComponent<IObstacle>()) {
        // Cleared before Deactivation, so a health change made in that call does not ask the
        // obstacle for another impact.
        _lastObstacle.Reset();
        obstacle->Deactivation();
    }
    if (e.GetComponent<ISneak>()) ToNotSneak();
}

void PlayerHandler::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.entity) return;
    auto* jumping = collision.entity->GetComponent<IJumping>();
    // A jump entity whose IsJump() is true has no effect here. Otherwise OnCriticalDamage
    // announces her death and leaves the health value as it was.
    if (!jumping || jumping->IsJump()) return;
    // A jump obstacle hit from the side.
    if (_healthSystem) _healthSystem->OnCriticalDamage();
    if (auto* animations = _playerAnimations.Get()) animations->PlayAnimation(AnimationState::StepFall);
}

void PlayerHandler::OnCollisionExit(const engine::Collision& collision) {
    if (!collision.entity || !collision.entity->GetComponent<IEnemy>()) return;
    // Drops the speed the contact with the enemy left on her body, so she does not drift on after
    // they part.
    if (auto* body = _rigidbody.Get()) body->SetVelocity({0, 0, 0});
}

void PlayerHandler::ShowProp(engine::Ref<engine::Entity>& prop) {
    if (prop) prop->SetActive(true);
}

void PlayerHandler::OnGameEatHide() {
    // Hides the props of both hands together, while the show events turn them on one at a time.
    for (auto* prop : {&_burgerLeft, &_burgerRight, &_brocoliLeft, &_brocoliRight})
        if (*prop) (*prop)->SetActive(false);
}

void PlayerHandler::FinishBonusAssTap(int health, int praise) {
    if (!_healthSystem) return;
    if (AssGrow2* grow = _assGrow.Get()) grow->ReplaceFinishCurveGrow();
    // The limit has to be raised before Heal, which clamps to the maximum in force. With health
    // 28, a maximum of 30 and a tap of 5, the sum of 33 passes the limit, so it becomes 37 and she
    // reaches 33 instead of stopping at 30.
    if (_healthSystem->GetHealth() + static_cast<float>(health) > _healthSystem->GetMaxHealth())
        _healthSystem->SeetMax(kFinishBonusMaxHealth);
    // Only a praise value of exactly 1 raises the event, and it does so before the health is
    // added.
    if (praise == 1) OnPraisePlayer.Raise();
    _healthSystem->Heal(static_cast<float>(health));
    if (auto* fx = _playerFx.Get()) {
        // Follows Heal, so the burst is sized for the new weight.
        fx->ResizeButtFX(Weight());
        fx->PlayFX();
    }
    if (auto* vibro = _vibroPlayer.Get()) vibro->PlayVibrationFinish();
}

}  // namespace game
