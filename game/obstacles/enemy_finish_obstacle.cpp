/*
 * Turns one bump from the player into a delayed launch, a curve jump and a ragdoll fall. Impact
 * latches the bump and starts a timer; Launch converts weight and bonus into one size that drives
 * the jump's length, height and duration. The jump reports back through two events, and both lead
 * to Complete, which hands the body to the ragdoll. From then on Update keeps the look-at target
 * over the hips. The _isPunch and _isComplete flags are never cleared here, so an instance runs
 * through this sequence once.
 */
#include "game/obstacles/enemy_finish_obstacle.h"

#include "engine/anim/animator.h"
#include "engine/anim/procedural_pose.h"
#include "engine/content/fields.h"
#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/core/flow/game_manager.h"
#include "game/core/game_events.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/core/scheduling.h"
#include "game/core/tutorial_manager.h"
#include "game/obstacles/figure_ragdoll.h"
#include "game/obstacles/jump_curve_logic.h"
#include "game/obstacles/obstacle_fx.h"
#include "game/player/player_handler.h"
#include "game/player/player_settings.h"

namespace game {

ENGINE_REGISTER_COMPONENT(EnemyFinishObstacle);

void EnemyFinishObstacle::Reflect(engine::Fields& f) {
    f("_animatorCurve", _animatorCurve)("_animatorDurationCurve", _animatorDurationCurve)(
        "_animatorHeightCurve", _animatorHeightCurve)("_rangeJump", _rangeJump)("_rangeJumpHeight", _rangeJumpHeight)(
        "_enemyCamera", _enemyCamera)("_forceForwrd", _forceForwrd)("_ragdoll", _ragdoll)(
        "_hipsPlayerTransform", _hipsPlayerTransform)("_lookAtTransform", _lookAtTransform)(
        "_particleSystemPunch", _particleSystemPunch)("vibrationConfigComplete", vibrationConfigComplete)(
        "vibrationConfigPunch", vibrationConfigPunch)("_girlJump", _girlJump)("_animator", _animator);
}

float EnemyFinishObstacle::LaunchSize(float health, float bonus, int minXp, int maxXp) {
    // With limits of 10 and 100, a health of 95 and a bonus of 20 give 115, which is held to 110.
    return engine::Math::Clamp(health + bonus, static_cast<float>(minXp), static_cast<float>(maxXp + LAUNCH_SIZE_ABOVE_MAX));
}

float EnemyFinishObstacle::SizeBonus(int levelUpgradeHumans, const std::vector<engine::Vec2>& coeffAssFinishLevel) {
    // Levels count from 1, so level 1 reads the first entry. Level 0 and levels past the end of
    // the list give no bonus.
    const int index = levelUpgradeHumans - 1;
    if (index < 0 || index >= static_cast<int>(coeffAssFinishLevel.size())) return 0;
    const engine::Vec2 range = coeffAssFinishLevel[static_cast<std::size_t>(index)];
    return engine::Random::Range(range.x, range.y);
}

void EnemyFinishObstacle::Start() {
    if (!_girlJump) _girlJump = GetComponent<JumpCurveLogic>();
    if (!_animator) _animator = GetComponentInChildren<engine::Animator>(true);
    _rigidbody = GetComponent<engine::Rigidbody>();
    // An authored ragdoll is kept; otherwise the builder makes one. This has to come before the
    // hips and bodies are read below.
    if (!_ragdoll)
        if (FigureRagdoll* builder = GetComponent<FigureRagdoll>()) _ragdoll = builder->Build();
    if (engine::Ragdoll* ragdoll = _ragdoll.Get()) {
        _ragdollHips = ragdoll->Hips();
        for (engine::Rigidbody* body : ragdoll->Bodies()) _ragdollBodies.emplace_back(body);
    }
    // Without an authored anchor the ragdoll's hips serve as one, and Update then follows a single
    // point in all three axes.
    if (!_hipsPlayerTransform && _ragdollHips) _hipsPlayerTransform = &_ragdollHips->GetEntity();
    if (JumpCurveLogic* jump = _girlJump.Get())
        _jumpListeners.Add(jump->OnJumpComplete, this, &EnemyFinishObstacle::OnJumpComplete)
            .Add(jump->OnJumpCompleteWell, this, &EnemyFinishObstacle::OnJumpCompleteWell);
}

std::optional<EnemyFightByPlayer> EnemyFinishObstacle::Impact(PlayerHandler& playerHandler) {
    if (_isPunch) return std::nullopt;
    // Latched before the timer starts, so further contacts during the delay cannot schedule a
    // second launch.
    _isPunch = true;
    _launcher = &playerHandler;
    if (engine::Entity* camera = _enemyCamera.Get()) camera->SetActive(true);
    static const GameSettings defaults;
    const GameSettingsManager* manager = GameSettingsManager::Instance();
    // Built-in defaults stand in when there is no manager or it holds no settings, so the launch
    // still goes ahead.
    const GameSettings& settings = manager && manager->GetGameSettings() ? *manager->GetGameSettings() : defaults;
    // The random bonus is drawn at the bump and carried into the timer, whereas the player's
    // weight is read only when Launch runs.
    const float bonus = SizeBonus(Saves::LevelUpgradeHumans().Value(), settings._coeffAssFinishLevel);
    // The callback runs after this call has returned, so it holds a checked reference instead of a
    // bare pointer in case the entity is gone by then.
    engine::Ref<EnemyFinishObstacle> self(this);
    FunctionTimer::Create(
        [self, bonus] {
            if (self) self->Launch(bonus);
        },
        LAUNCH_DELAY, "EnemyFinishObstacle");
    return std::nullopt;
}

void EnemyFinishObstacle::Launch(float bonus) {
    if (engine::ParticleSystem* punch = _particleSystemPunch.Get()) punch->Play();
    if (vibrationConfigPunch) vibrationConfigPunch->Vibrate();
    GameEvents::OnFinishTapStop.Raise();
    if (engine::Animator* animator = _animator.Get()) animator->SetTrigger("Fall");
    PlayerHandler* heroine = _launcher.Get();
    std::shared_ptr<const PlayerSettings> settings;
    if (GameManager* manager = GameManager::Instance()) settings = manager->PlayerSettings();
    static const PlayerSettings defaults;
    const PlayerSettings& s = settings ? *settings : defaults;
    // A launcher that has vanished during the delay counts as weight 0, and the clamp still lifts
    // the size to at least the minimum.
    const float size = LaunchSize(heroine ? heroine->GetWeight() : 0.0f, bonus, s.MinXp(), s.MaxXP());
    // Stored apart from the jump, so LaunchLength reports the distance even if there is no jump
    // component.
    _launchLength = _animatorCurve.Evaluate(size);
    if (JumpCurveLogic* jump = _girlJump.Get())
        jump->Jump(engine::Math::Forward, _launchLength, _animatorHeightCurve.Evaluate(size), _animatorDurationCurve.Evaluate(size));
}

void EnemyFinishObstacle::OnBarrier() {
    // A barrier matters only between the bump and the completion; touches outside that span are
    // ignored.
    if (!_isPunch || _isComplete) return;
    if (JumpCurveLogic* jump = _girlJump.Get()) jump->StopJumpWell();
}

void EnemyFinishObstacle::OnJumpCompleteWell() {
    // Slammed into the barrier: she drops off it instead of flying on.
    Complete(BOUNCE_OFF_BARRIER);
}

void EnemyFinishObstacle::OnJumpComplete() {
    // Checked here as well as in Complete, so a late landing event does not repeat the effect, the
    // vibration or the tutorial step.
    if (_isComplete) return;
    if (engine::Entity* target = _lookAtTransform.Get()) {
        const engine::Vec3 at = target->GetTransform().Position();
        // The effect is placed at height 0 beneath the target, whatever height the target itself
        // has.
        PlayHitWallFx({at.x, 0, at.z}, engine::Math::Euler(90, 0, 0));
    }
    if (vibrationConfigComplete) vibrationConfigComplete->Vibrate();
    if (TutorialManager* tutorial = TutorialManager::Instance())
        if (tutorial->WellFinish && tutorial->TutorialStateGame == TutorialState::None)
            tutorial->TutorialStateGame = TutorialState::PumpingAss;
    // The velocity is read from the jump at landing and passed on; without a jump component the
    // body goes limp at rest.
    Complete(_girlJump ? _girlJump->Velocity() : engine::Vec3{0, 0, 0});
}

void EnemyFinishObstacle::Complete(engine::Vec3 velocity) {
    // Both jump outcomes end here and the first one wins, so a second event cannot replace the
    // velocity already given.
    if (_isComplete) return;
    _isComplete = true;
    // The pose no longer drives her bones: the ragdoll does.
    if (engine::Animator* animator = _animator.Get()) animator->SetEnabled(false);
    if (auto* pose = GetComponentInChildren<engine::ProceduralPose>(true)) pose->SetEnabled(false);
    if (engine::Ragdoll* ragdoll = _ragdoll.Get()) {
        ragdoll->SetMaxSpeed(RAGDOLL_MAX_SPEED);
        ragdoll->SetLimp(true);
        // Each body gets the same velocity, so the ragdoll starts out moving as a whole instead of
        // being pulled apart at its joints.
        for (engine::Rigidbody* body : ragdoll->Bodies()) body->SetVelocity(velocity);
    }
    if (engine::Entity* target = _lookAtTransform.Get()) {
        engine::Transform* parent = GetTransform().Parent();
        // Moved up to this entity's parent so that it no longer hangs under this entity, whose
        // limp body now travels separately.
        target->GetTransform().SetParent(parent, true);
        if (_ragdollHips) {
            engine::Vec3 at = target->GetTransform().Position();
            at.y = _ragdollHips->GetTransform().Position().y;
            target->GetTransform().SetPosition(at);
        }
    }
}

void EnemyFinishObstacle::Update() {
    if (!_isComplete) return;
    engine::Entity* target = _lookAtTransform.Get();
    engine::Entity* anchor = _hipsPlayerTransform.Get();
    if (!target || !anchor || !_ragdollHips) return;
    const engine::Vec3 a = anchor->GetTransform().Position();
    // Sideways and forward position come from the anchor but height comes from the ragdoll's hips,
    // which matters when an authored anchor is a different entity.
    target->GetTransform().SetPosition({a.x, _ragdollHips->GetTransform().Position().y, a.z});
}

}  // namespace game
