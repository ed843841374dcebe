#pragma once
// Small triggers that switch level objects as the heroine passes: the treadmill of their stretch,
// the food props in her hands, a waiting rival.
#include "engine/core/component.h"
#include "game/core/enums.h"
#include "game/obstacles/contracts.h"

namespace game {

class Treadmill;
class TreadmillEats;

// Switches the treadmill (and the food belt) it sits under, each if present, when she steps on.
class TreadmillTrigger : public engine::Component {
public:
    void Reflect(engine::Fields&) override {}

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    virtual void Switch(Treadmill& treadmill) = 0;
    virtual void Switch(TreadmillEats& treadmillEats) = 0;

private:
    engine::Ref<Treadmill> _treadmill;
    engine::Ref<TreadmillEats> _treadmillEats;
};

// Where she steps on: they run.
class ActivatedLogicObstacle : public TreadmillTrigger {
protected:
    void Switch(Treadmill& treadmill) override;
    void Switch(TreadmillEats& treadmillEats) override;
};

// Where she steps off: they stop.
class DeactiveLogicObject : public TreadmillTrigger {
protected:
    void Switch(Treadmill& treadmill) override;
    void Switch(TreadmillEats& treadmillEats) override;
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
    void SetGirlPunchObstacle(IActivateGirl* girl) { _girlPunchObstacle = girl; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<IActivateGirl> _girlPunchObstacle;
};

}  // namespace game
