#pragma once
// Rival girls on the track. The bump girl dances in place and answers the heroine's bump: too small
// a heroine is thrown out for good, a big enough one bumps past her. The punch girl strafes until
// the heroine comes near, then runs to her mark, turns to face her and punches her down.
#include <memory>
#include <vector>

#include "engine/content/template.h"
#include "engine/core/component.h"
#include "engine/render/material.h"
#include "game/core/enums.h"
#include "game/core/game_settings.h"
#include "game/core/vibration_config.h"
#include "game/obstacles/contracts.h"

namespace engine {
class Animator;
class Rigidbody;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

class AssGrow2;
class PlayerHandler;
class SendGameCommand;
class SimpleTransformer;
class SimpleAnimation;
class SurfaceSlider;

class GirlAssObstacle : public engine::Component, public IEnemy {
public:
    void Reflect(engine::Fields& f) override;

    std::optional<EnemyFightByPlayer> Impact(PlayerHandler& playerHandler) override;

    bool IsImpact() const { return _isImpact; }
    TypeFightAss TypeFight() const { return _typeFight; }
    int MinAssSize() const { return _minAssSize; }
    // Her hips (the figure's), or her own place without a figure.
    engine::Vec3 HipsPosition() const;

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowFight(engine::Vec3 from, engine::Vec3 toward) const;

    engine::Ref<engine::SkinnedMeshRenderer> _skinnedMeshRenderer;
    std::vector<std::shared_ptr<engine::Material>> _skinList;
    std::vector<engine::Ref<engine::Entity>> _hairList;
    bool _isRandomHair = false, _isRandomBody = false, _isCrossFadeAnim = false;
    float _durationPlayAnim = 0.15f;
    float _assSize = 0;
    int _minAssSize = 0;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<AssGrow2> _assGrow2;
    std::shared_ptr<const engine::Template> _fxFight;
    std::shared_ptr<const VibrationConfig> _virationGirl;
    TypeFightAss _typeFight = TypeFightAss::None;
    engine::Ref<PlayerHandler> _playerHandler;
    bool _isImpact = false;
};

// The bump girl's trigger: her bump, reached through a child collider.
class GirlTrigger : public engine::Component, public IEnemy {
public:
    std::optional<EnemyFightByPlayer> Impact(PlayerHandler& playerHandler) override;

protected:
    void Awake() override;

private:
    engine::Ref<GirlAssObstacle> _girlAssObstacle;
};

class GirlPunchObstacle : public engine::Component, public IEnemy, public IActivateGirl {
public:
    static constexpr float DURATION_ANIM = 1.5f;
    // Nearer than this to her mark she has arrived.
    static constexpr float ARRIVED = 0.13f;
    // Once her forward turns further aside than this she lets the heroine go.
    static constexpr float FACING_LIMIT = 0.65f;
    // A heroine further to the side than this (normalised x) is pushed straight ahead.
    static constexpr float SIDE_HIT = 0.4f;

    void Reflect(engine::Fields& f) override;

    std::optional<EnemyFightByPlayer> Impact(PlayerHandler& playerHandler) override;
    void ActivateGirl() override;
    void SetPlayer(PlayerHandler* player);

    bool IsRunning() const { return !_isNotRun; }
    bool IsIdle() const { return _isIdle; }
    bool HasPunched() const { return static_cast<bool>(_punched); }
    PlayerHandler* FacedPlayer() const { return _playerHandler.Get(); }

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    void Trigger(const char* name) const;

    int _breakingMin = 11;  // not read
    float _speedForward = 12;
    std::shared_ptr<const ObstacleGirlsSettings> _obstacleGirlsSettings;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Entity> _endPosition;
    std::shared_ptr<const VibrationConfig> _vibrationConfigPunch;
    engine::Ref<SendGameCommand> _sendGameCommand;
    engine::Ref<SimpleTransformer> _simpleTransformer;
    engine::Ref<SimpleAnimation> _simpleAnimation;
    engine::Ref<SurfaceSlider> _surfaceSlider;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<PlayerHandler> _playerHandler;
    bool _isIdle = false;
    bool _isNotRun = true;
    float _speedSmooothForward = 3;  // not read
    // The heroine she has knocked down: she lets her pass afterwards.
    engine::Ref<PlayerHandler> _punched;
};

// The punch girl's look-at zone in front of her: she turns toward a heroine inside it. It answers
// nothing, so nothing else on that collider is consulted.
class GirlPunchLookAtPlayer : public engine::Component, public IEnemy {
public:
    std::optional<EnemyFightByPlayer> Impact(PlayerHandler& playerHandler) override;

protected:
    void Start() override;

private:
    engine::Ref<GirlPunchObstacle> _girlPunchObstacle;
};

}  // namespace game
