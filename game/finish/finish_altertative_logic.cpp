/*
 * Follows a rival from the moment it enters the trigger until it comes to rest, then pays out the
 * win. Trigger entry stores the rival and its hips, the physics steps measure how fast those hips
 * move, and a rest that follows movement announces the finish and schedules Win. The multiplier
 * may still be raised until Win reads it.
 */
#include "game/finish/finish_altertative_logic.h"

#include <cmath>

#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/scheduling.h"
#include "game/obstacles/enemy_finish_obstacle.h"
#include "game/player/player_handler.h"
#include "game/services/ad_placements.h"
#include "game/services/events_analytics.h"

namespace game {

ENGINE_REGISTER_COMPONENT(FinishAltertativeLogic);

void FinishAltertativeLogic::Reflect(engine::Fields& f) {
    f("_durationFinish", _durationFinish)("isFinish", isFinish)("_factoryCoin", _factoryCoin);
}

// Both steps cut towards zero: a factor of 2.5 and a health of -7.9 give 2.5 * 7 = 17.5, paid as
// 17.
int FinishAltertativeLogic::Coins(float factoryCoin, float health) {
    return static_cast<int>(factoryCoin * std::fabs(std::trunc(health)));
}

void FinishAltertativeLogic::SetFactory(float factory) {
    if (factory > _factoryCoin) _factoryCoin = factory;
}

void FinishAltertativeLogic::OnFinishGame() { GameEvents::OnFinishGame.Raise(); }

void FinishAltertativeLogic::OnTriggerEnter(engine::Collider& other) {
    // Only the first rival is taken; once isFinish is set, later entries cannot replace it or
    // restart the clock.
    if (isFinish || !other.GetEntity().CompareTag("Enemy")) return;
    EnemyFinishObstacle* rival = other.GetEntity().GetComponentInParent<EnemyFinishObstacle>();
    if (!rival) return;
    _rival = rival;
    _rivalHips = rival->RagdollHips();
    isFinish = true;
    _timeDuration = engine::Time::TimeSinceStart();
}

void FinishAltertativeLogic::FixedUpdate() {
    if (!isFinish || engine::Time::TimeSinceStart() - _timeDuration <= DURATION_CHECK_FINISH) return;
    engine::Rigidbody* hips = _rivalHips.Get();
    if (!hips) return;
    const engine::Vec3 at = hips->GetTransform().Position();
    const float dt = engine::Time::DeltaTime();
    // Distance over step time: 0.004 units in 0.02 s is 0.2, which still counts as moving. The
    // first sample has no earlier position, so it is only stored.
    const float speed = _hasLastHips && dt > 0 ? glm::length(at - _lastHips) / dt : 0;
    const bool measured = _hasLastHips && dt > 0;
    _lastHips = at;
    _hasLastHips = true;
    if (!measured) return;
    // At least one step above REST_SPEED is required first; otherwise a rival that has not started
    // moving would count as having come to rest.
    if (speed > REST_SPEED) _isCheck = true;
    if (speed >= REST_SPEED || !_isCheck) return;

    if (OnFinishFX) OnFinishFX();
    GameEvents::OnFinishGame.Raise();
    _isComplete = true;
    engine::Ref<FinishAltertativeLogic> self(this);
    FunctionTimer::Create(
        [self] {
            if (self) self->Win();
        },
        _durationFinish, "FinishAltertativeLogic");
    // Ends the watching, so the finish is announced once; the timer above still calls Win.
    SetEnabled(false);
}

// The player who launched the rival comes first; the manager's player is the fallback.
PlayerHandler* FinishAltertativeLogic::Heroine() const {
    if (EnemyFinishObstacle* rival = _rival.Get())
        if (PlayerHandler* launcher = rival->Launcher()) return launcher;
    GameManager* manager = GameManager::Instance();
    return manager ? dynamic_cast<PlayerHandler*>(manager->PlayerHandler()) : nullptr;
}

void FinishAltertativeLogic::Win() {
    PlayerHandler* heroine = Heroine();
    // Without a heroine the weight is 0, so the win is still raised, but with 0 coins.
    _coins = Coins(_factoryCoin, heroine ? heroine->GetWeight() : 0.0f);
    if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsEventWin();
    AdPlacements::TryWinInterstitial(WinInterstitialMoment::RegularFinish);
    _isPaid = true;
    GameEvents::OnGameWin.Raise(_coins);
}

}  // namespace game
