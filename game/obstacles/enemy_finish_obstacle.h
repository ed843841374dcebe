#pragma once
// The rival waiting at the end of the regular finish. The heroine's bump launches her along a curve
// whose length grows with the heroine's size (and the damage upgrade) over the multiplier tiles,
// until she lands or meets a distance barrier; then she falls limp and the finish camera follows her.
#include <memory>
#include <vector>

#include "engine/content/curve.h"
#include "engine/core/component.h"
#include "game/core/vibration_config.h"
#include "game/obstacles/contracts.h"

namespace engine {
class Animator;
class ParticleSystem;
class Ragdoll;
class Rigidbody;
}  // namespace engine

namespace game {

class JumpCurveLogic;
class PlayerHandler;

class EnemyFinishObstacle : public engine::Component, public IEnemy {
public:
    static constexpr int LENGHT_UP_MAX = 10;  // not read
    // Launch size above the heroine's maximum weight that still flies farther.
    static constexpr int LAUNCH_SIZE_ABOVE_MAX = 10;
    static constexpr float LAUNCH_DELAY = 0.12f;
    static constexpr float RAGDOLL_MAX_SPEED = 15;
    static constexpr engine::Vec3 BOUNCE_OFF_BARRIER{0, 0, -2};

    void Reflect(engine::Fields& f) override;

    // Launches her (once); the answer is always nothing, so the heroine runs on.
    std::optional<EnemyFightByPlayer> Impact(PlayerHandler& playerHandler) override;

    // The launch size for a heroine's health and a size bonus: within MinXp .. MaxXP + 10.
    static float LaunchSize(float health, float bonus, int minXp, int maxXp);
    // The size bonus of a damage-upgrade level: a random value in that level's range, 0 beyond them.
    static float SizeBonus(int levelUpgradeHumans, const std::vector<engine::Vec2>& coeffAssFinishLevel);

    // The ragdoll's hips body (the payout watches it come to rest).
    engine::Rigidbody* RagdollHips() const { return _ragdollHips.Get(); }
    // The heroine who launched her, until then null.
    PlayerHandler* Launcher() const { return _launcher.Get(); }
    bool IsPunch() const { return _isPunch; }
    bool IsComplete() const { return _isComplete; }
    // The distance her launch was given (0 before it).
    float LaunchLength() const { return _launchLength; }
    engine::Entity* LookAtTarget() const { return _lookAtTransform.Get(); }

    // A distance barrier's trigger met her in flight: the jump stops short there.
    void OnBarrier();

protected:
    void Start() override;
    void Update() override;

private:
    void Launch(float size);
    void OnJumpComplete();
    void OnJumpCompleteWell();
    // She goes limp moving at `velocity`: a landing keeps the flight's speed, so that she tumbles on.
    void Complete(engine::Vec3 velocity);

    engine::AnimationCurve _animatorCurve;
    engine::AnimationCurve _animatorDurationCurve;
    engine::AnimationCurve _animatorHeightCurve;
    engine::Vec2 _rangeJump{10, 110}, _rangeJumpHeight{5, 14};  // not read
    engine::Ref<engine::Entity> _enemyCamera;
    float _forceForwrd = 20;  // not read
    engine::Ref<engine::Ragdoll> _ragdoll;
    engine::Ref<engine::Entity> _hipsPlayerTransform;
    engine::Ref<engine::Rigidbody> _ragdollHips;
    engine::Ref<engine::Entity> _lookAtTransform;
    engine::Ref<engine::ParticleSystem> _particleSystemPunch;
    std::shared_ptr<const VibrationConfig> vibrationConfigComplete, vibrationConfigPunch;
    engine::Ref<JumpCurveLogic> _girlJump;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Rigidbody> _rigidbody;
    bool _isComplete = false;
    std::vector<engine::Ref<engine::Rigidbody>> _ragdollBodies;
    bool _isPunch = false;

    engine::Ref<PlayerHandler> _launcher;
    float _launchLength = 0;
    engine::Subscriptions _jumpListeners;
};

}  // namespace game
