/*
 * Trigger components that turn a collider entering their volume into one action: starting or
 * stopping the treadmills found among their parents, raising a global game event, or activating a
 * linked girl. Four of them recognise the player through PlayerHandler::Of, the last by tag. None
 * remembers having fired, so a second entry acts again.
 */
#include "game/obstacles/trigger_logic.h"

#include "engine/content/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_events.h"
#include "game/growth/treadmill_eats.h"
#include "game/level/treadmill.h"
#include "game/player/player_handler.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ActivatedLogicObstacle);
ENGINE_REGISTER_COMPONENT(DeactiveLogicObject);
ENGINE_REGISTER_COMPONENT(ActiveObjectLogic);
ENGINE_REGISTER_COMPONENT(DeactiveObjectLogic);
ENGINE_REGISTER_COMPONENT(ActivetedObstacle);

void ActivatedLogicObstacle::Start() {
    // Both parents are looked up once and independently; whichever is missing is simply skipped
    // when the trigger fires.
    _treadmill = GetEntity().GetComponentInParent<Treadmill>();
    _treadmillEats = GetEntity().GetComponentInParent<TreadmillEats>();
}

void ActivatedLogicObstacle::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerHandler::Of(other)) return;
    if (auto* t = _treadmill.Get()) t->Activate();
    if (auto* t = _treadmillEats.Get()) t->Activate();
}

void DeactiveLogicObject::Start() {
    _treadmill = GetEntity().GetComponentInParent<Treadmill>();
    _treadmillEats = GetEntity().GetComponentInParent<TreadmillEats>();
}

void DeactiveLogicObject::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerHandler::Of(other)) return;
    if (auto* t = _treadmill.Get()) t->Deactive();
    if (auto* t = _treadmillEats.Get()) t->Deactive();
}

void ActiveObjectLogic::Reflect(engine::Fields& f) { f("_activeObject", _activeObject); }

void ActiveObjectLogic::OnTriggerEnter(engine::Collider& other) {
    if (!PlayerHandler::Of(other)) return;
    // The Cocumber values raise the Brocoli events, matched by side. A value outside these four
    // raises nothing.
    switch (_activeObject) {
        case ActiveObject::LeftBurger: GameEvents::OnGameLeftBurger.Raise(); break;
        case ActiveObject::RightBurger: GameEvents::OnGameRightBurger.Raise(); break;
        case ActiveObject::LeftCocumber: GameEvents::OnGameLeftBrocoli.Raise(); break;
        case ActiveObject::RightCocumber: GameEvents::OnGameRightBrocoli.Raise(); break;
    }
}

void DeactiveObjectLogic::Reflect(engine::Fields& f) { f("_goActive", _goActive); }

void DeactiveObjectLogic::OnTriggerEnter(engine::Collider& other) {
    // The event carries no argument, so listeners cannot tell which trigger raised it.
    if (PlayerHandler::Of(other)) GameEvents::OnGameEatHide.Raise();
}

void ActivetedObstacle::Reflect(engine::Fields& f) { f("_girlPunchObstacle", _girlPunchObstacle); }

void ActivetedObstacle::OnTriggerEnter(engine::Collider& other) {
    // The collider may sit on a child of the body that moves it, so the tag is accepted on either
    // entity: an untagged limb collider attached to a body tagged "Player" still passes.
    const engine::Rigidbody* body = other.AttachedRigidbody();
    const engine::Entity& entity = body ? body->GetEntity() : other.GetEntity();
    if (!entity.CompareTag("Player") && !other.GetEntity().CompareTag("Player")) return;
    if (auto* girl = _girlPunchObstacle.Get()) girl->ActivateGirl();
}

}  // namespace game
