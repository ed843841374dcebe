#pragma once
// Fans. A side fan (FanObstacle) pushes her sideways while she is in its stream: the first fan adds
// a WindImpact to her, which pushes every physics step by the curves of her FanFx and goes once
// she has left every fan. A fan over the road (FanDownObstacle) picks, by her health, which of its
// two jumps acts: a light heroine is blown over, a middling one bounces off the air, a heavy one
// runs through.
#include <memory>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class PlayerHandler;
class VibrationConfig;

// The heroine's fan curves.
class FanFx : public engine::Component {
public:
    // "XSpeedAnimation", "ZSpeedAnimation", "XSpeedPositionAnimation", "HeightAnimation",
    // "DirectionFanAnimation", "VibrationConfigFan"
    void Reflect(engine::Fields& f) override;

    engine::AnimationCurve XSpeedAnimation;          // push speed by her health
    engine::AnimationCurve ZSpeedAnimation;          // not read
    engine::AnimationCurve XSpeedPositionAnimation;  // push factor by her x toward the blown side
    engine::AnimationCurve HeightAnimation;          // height of a fan jump by her health
    engine::AnimationCurve DirectionFanAnimation;    // height profile of a fan jump over its progress
    std::shared_ptr<const VibrationConfig> VibrationConfigFan;
};

// Added to the heroine by the first fan she enters; goes when she has left the last one.
class WindImpact : public engine::Component {
public:
    void Reflect(engine::Fields&) override {}

    // One more fan she is inside, blowing along `direction`.
    void Init(PlayerHandler& player, engine::Vec3 direction);
    // She left a fan; leaving the last one removes the push.
    void OnStopFan();

    int CountFan() const { return _countFan; }
    engine::Vec3 Direction() const { return _directionFan; }
    // The push of one physics step of `step` seconds at her health and x.
    engine::Vec3 Push(float step) const;

protected:
    void FixedUpdate() override;

private:
    void DeflationMove();

    engine::Vec3 _directionFan{0, 0, 0};
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<FanFx> _fanFX;
    engine::Ref<PlayerHandler> _playerHandler;
    int _countFan = 0;
};

// The stream of a side fan.
class FanObstacle : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_directoinFan", "_isActive"

    bool IsActive() const { return _isActive; }

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    engine::Vec3 _directoinFan{1, 0, 0};
    bool _isActive = false;  // she is in its stream
};

// A fan over the road: on entering its approach, her health picks the jump that acts below it.
class FanDownObstacle : public engine::Component {
public:
    // "_jumpHit", "_jumpTrampoline", "_weighMintHit", "_weightRun", "_vibrateFan"
    void Reflect(engine::Fields& f) override;

    // Below _weighMintHit she is blown over, up to _weightRun she bounces, heavier she runs under it.
    void Choose(float health);

protected:
    void OnTriggerEnter(engine::Collider& other) override;
    void CheckContent(engine::ContentCheck& check) const override;

private:
    engine::Ref<engine::Entity> _jumpHit, _jumpTrampoline;
    int _weighMintHit = 3;
    int _weightRun = 7;
    std::shared_ptr<const VibrationConfig> _vibrateFan;
};

}  // namespace game
