#pragma once
// Small triggers that switch level objects as the heroine passes: the treadmill of their stretch,
// the food props in her hands, a waiting rival.
#include "engine/core/component.h"
#include "game/core/enums.h"
#include "game/obstacles/contracts.h"

namespace game {

class Treadmill;
class TreadmillEats;

// Runs the treadmill (and the food belt) it sits under when she steps on.
class ActivatedLogicObstacle : public engine::Component {
public:
    void Reflect(engine::Fields&) override {}

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<Treadmill> _treadmill;
    engine::Ref<TreadmillEats> _treadmillEats;
};

// Stops them again where she steps off.
class DeactiveLogicObject : public engine::Component {
public:
    void Reflect(engine::Fields&) override {}

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<Treadmill> _treadmill;
    engine::Ref<TreadmillEats> _treadmillEats;
};

// Puts a burger or a broccoli into one of her hands.
class ActiveObjectLogic : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_activeObject"

protected:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    ActiveObject _activeObject = ActiveObject::LeftBurger;
};

// Empties her hands.
class DeactiveObjectLogic : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_goActive" (kept for content; not read)

protected:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Entity> _goActive;
};

// Wakes its rival when the heroine comes near.
class ActivetedObstacle : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_girlPunchObstacle"

protected:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<IActivateGirl> _girlPunchObstacle;
};

}  // namespace game
