#pragma once
// The payout of the regular finish: its trigger covers the floor of tiles. Once the launched rival
// has been seen flying and then lies still, the last tile she reached blinks, the finish is
// announced and, a moment later, the win pays the highest multiplier reached times her size.
#include <functional>

#include "engine/core/component.h"
#include "game/obstacles/contracts.h"

namespace engine {
class Rigidbody;
}

namespace game {

class EnemyFinishObstacle;
class PlayerHandler;

class FinishAltertativeLogic : public engine::Component, public IFinish {
public:
    static constexpr float DURATION_CHECK_FINISH = 0.7f;
    // Faster than this the rival is still moving.
    static constexpr float REST_SPEED = 0.1f;

    void Reflect(engine::Fields& f) override;

    // The heroine herself entered the trigger.
    void OnFinishGame() override;
    // Raises the multiplier to `factory` if that is higher.
    void SetFactory(float factory);
    // Coins for a multiplier and her health: the integer part of factor x |integer part of health|.
    static int Coins(float factoryCoin, float health);

    float FactoryCoin() const { return _factoryCoin; }
    bool IsFinish() const { return isFinish; }
    bool IsCheck() const { return _isCheck; }
    // Paid out (or about to be): the rival came to rest after flying.
    bool IsComplete() const { return _isComplete; }
    // The win has been raised with PaidCoins().
    bool IsPaid() const { return _isPaid; }
    int PaidCoins() const { return _coins; }
    engine::Rigidbody* RivalHips() const { return _rivalHips.Get(); }

    // The finish effect to run when the rival comes to rest (the blink of the last tile reached).
    std::function<void()> OnFinishFX;

protected:
    // The rival moves on physics steps, so she is watched on them.
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void Win();
    PlayerHandler* Heroine() const;

    float _durationFinish = 1.5f;
    bool isFinish = false;
    float _factoryCoin = 1;
    engine::Ref<engine::Rigidbody> _rivalHips;
    engine::Ref<EnemyFinishObstacle> _rival;
    bool _isCheck = false;
    float _timeDuration = 0;

    // The hips' place a step ago: the rival's speed is measured by how far they moved (her body
    // parts are carried by the flight before they go limp, so their own velocity says nothing).
    engine::Vec3 _lastHips{0, 0, 0};
    bool _hasLastHips = false;
    bool _isComplete = false;
    bool _isPaid = false;
    int _coins = 0;
};

}  // namespace game
