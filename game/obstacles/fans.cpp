/*
 * Carries the heroine on fan air. A FanObstacle's trigger finds or adds one WindImpact on her,
 * counting itself in through Init and out through OnStopFan, so overlapping fans share one
 * component that lasts until the count is back at zero. On each fixed step that component adds its
 * push to the velocity her body already has. FanDownObstacle applies no force: it switches two
 * jump entities on or off by her weight at the moment she enters.
 */
#include "game/obstacles/fans.h"

#include "engine/content/fields.h"
#include "engine/content/handlers.h"
#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/vibration_config.h"
#include "game/player/player_handler.h"
#include "game/player/player_settings.h"
#include "game/states/movement.h"
#include "game/states/player_system.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FanFx);
ENGINE_REGISTER_COMPONENT(WindImpact);
ENGINE_REGISTER_COMPONENT(FanObstacle);
ENGINE_REGISTER_COMPONENT(FanDownObstacle);

void FanFx::Reflect(engine::Fields& f) {
    f("XSpeedAnimation", XSpeedAnimation)("ZSpeedAnimation", ZSpeedAnimation)(
        "XSpeedPositionAnimation", XSpeedPositionAnimation)("HeightAnimation", HeightAnimation)(
        "DirectionFanAnimation", DirectionFanAnimation)("VibrationConfigFan", VibrationConfigFan);
}

// ---- WindImpact -------------------------------------------------------------------------------

void WindImpact::Init(PlayerHandler& player, engine::Vec3 direction) {
    ++_countFan;
    _playerHandler = &player;
    // The newest fan's direction replaces the earlier one, and leaving that fan does not bring the
    // earlier one back.
    _directionFan = direction;
    _rigidbody = player.GetRigitbody();
    if (!_fanFX) _fanFX = player.GetComponentInChildren<FanFx>(true);
}

void WindImpact::OnStopFan() {
    // A stop without a matching Init is ignored, so the count cannot go below zero.
    if (_countFan <= 0) return;
    if (--_countFan == 0) engine::World::Get().Destroy(this);
}

engine::Vec3 WindImpact::Push(float step) const {
    const FanFx* fx = _fanFX.Get();
    const PlayerHandler* player = _playerHandler.Get();
    if (!fx || !player) return {0, 0, 0};
    const engine::Vec3 direction{_directionFan.x, _directionFan.y, 0};
    float p = player->GetTransform().Position().x;
    // Mirrors x so that one curve serves both sides: at x = -2 in a stream blowing left p is 2,
    // the same as x = 2 in one blowing right.
    if (direction.x < 0) p = -p;
    // The result is a displacement for this step, not a speed, which is why DeflationMove divides
    // it by the same step.
    return direction * step * fx->XSpeedAnimation.Evaluate(player->GetWeight()) * fx->XSpeedPositionAnimation.Evaluate(p);
}

void WindImpact::FixedUpdate() {
    if (_countFan > 0) DeflationMove();
}

// Runs after her movement state has set this step's move: the push comes on top of it.
void WindImpact::DeflationMove() {
    _directionFan.z = 0;
    if (const FanFx* fx = _fanFX.Get(); fx && fx->VibrationConfigFan) fx->VibrationConfigFan->Vibrate();
    engine::Rigidbody* body = _rigidbody.Get();
    const float step = engine::Time::DeltaTime();
    // A zero step would end in a division by zero below; the negated test turns NaN away too.
    if (!body || !(step > 0)) return;
    engine::Vec3 push = Push(step);
    push.x = SideStepRoom(*body, push.x);
    // With a step of 0.02 a push of 0.1 adds 5 to the velocity.
    body->SetVelocity(body->Velocity() + push / step);
    // Blown to the edge of the road, not over it.
    if (PlayerHandler* player = _playerHandler.Get())
        if (PlayerSystem* system = player->GetPlayerSystem())
            if (const auto& settings = system->GetPlayerSettings())
                ClampBodyX(body, -settings->ClampX(), settings->ClampX());
}

// ---- FanObstacle -------------------------------------------------------------------------------

void FanObstacle::Reflect(engine::Fields& f) { f("_directoinFan", _directoinFan)("_isActive", _isActive); }

void FanObstacle::OnTriggerEnter(engine::Collider& other) {
    PlayerHandler* player = PlayerHandler::Of(other);
    // The flag makes a fan count once: a second collider of hers entering raises neither the count
    // nor the event, which keeps Init and OnStopFan paired.
    if (!player || _isActive) return;
    auto* wind = player->GetComponent<WindImpact>();
    if (!wind) wind = player->GetEntity().AddComponent<WindImpact>();
    wind->Init(*player, _directoinFan);
    player->OnFanActive.Raise(_directoinFan);
    _isActive = true;
}

void FanObstacle::OnTriggerExit(engine::Collider& other) {
    PlayerHandler* player = PlayerHandler::Of(other);
    if (!player || !_isActive) return;
    _isActive = false;
    if (auto* wind = player->GetComponent<WindImpact>()) wind->OnStopFan();
}

// ---- FanDownObstacle ---------------------------------------------------------------------------

void FanDownObstacle::Reflect(engine::Fields& f) {
    f("_jumpHit", _jumpHit)("_jumpTrampoline", _jumpTrampoline)("_weighMintHit", _weighMintHit)(
        "_weightRun", _weightRun)("_vibrateFan", _vibrateFan);
}

void FanDownObstacle::Choose(float health) {
    const bool hit = health < static_cast<float>(_weighMintHit);
    // With the defaults 3 and 7, a weight of 2.5 hits, 3 and 7 both bounce, and 7.5 does neither.
    // Both entities are set on each call, so an earlier choice is undone.
    const bool bounce = !hit && health <= static_cast<float>(_weightRun);
    if (_jumpHit) _jumpHit->SetActive(hit);
    if (_jumpTrampoline) _jumpTrampoline->SetActive(bounce);
}

void FanDownObstacle::CheckContent(engine::ContentCheck& check) const {
    if (!_jumpHit) check.Error("_jumpHit", "the fan needs the jump that bowls a light heroine over");
    if (!_jumpTrampoline) check.Error("_jumpTrampoline", "the fan needs the jump a middling heroine bounces on");
    // Equal values pass the check: only exactly that weight then bounces.
    if (_weighMintHit > _weightRun) check.Error("_weighMintHit", "is above _weightRun: no heroine would bounce");
}

void FanDownObstacle::OnTriggerEnter(engine::Collider& other) {
    PlayerHandler* player = PlayerHandler::Of(other);
    if (!player) return;
    if (_vibrateFan) _vibrateFan->Vibrate();
    Choose(player->GetWeight());
}

}  // namespace game
