#pragma once
// The jiggle fight of a boss finish: the heroine's double and the rival take turns bumping each
// other until one runs out of health. The heroine's hit is set by her tap on the fight gate; the
// rival answers with a random hit. Winning pays a fixed reward through OnGameGateWin, losing ends
// the level through OnGameLose.
#include <memory>
#include <string>

#include "engine/content/record.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/finish/jiggle_human.h"

namespace engine {
class Transform;
class VirtualCamera;
}  // namespace engine

namespace game {

class FightGate;
class FinishCameraController;
class JigglePlayer;
class JiggleEnemy;

class FightJiggleSettings : public engine::Record {
public:
    // "_hpUpgradePlayer", "_hpUpgradeEnemy", "_stockHpPlayer", "_stockhpEnemy", "_durationPalm",
    // "_durationPalmEnemy", "_percentUpEnemy"
    void Reflect(engine::Fields& f) override;
    int _hpUpgradePlayer = 50;
    int _hpUpgradeEnemy = 50;
    int _stockHpPlayer = 70;
    int _stockhpEnemy = 70;
    float _durationPalm = 1.2f;
    float _durationPalmEnemy = 0;
    engine::Vec2 _percentUpEnemy{0.1f, 0.2f};
};

// The fight camera's final framing after the fight.
struct FinishCameraParamets {
    float Tint = 0;
    float Pan = 0;
    float ZoomScale = 1;
    void Reflect(engine::Fields& f) { f("Tint", Tint)("Pan", Pan)("ZoomScale", ZoomScale); }
};

class FightJiggleSystem : public engine::Component {
public:
    static constexpr int MAX_IMAPCT = 2;
    static constexpr float TIME_DURATION_FIGHT = 0.8f;
    static constexpr float TIME_DURATION_FIGHT_LONG = 0.8f;
    static constexpr float SPEED_CAMERA = 5;
    static constexpr float SPEED_CAMERA_START = 2;
    // Name of the delayed steps of an exchange; the end of the fight cancels them all.
    static constexpr const char* DAMAGE_TIMER = "DamageJiggle";
    static constexpr const char* FINISH_CAMERA_UPDATER = "FinishCamera";

    void Reflect(engine::Fields& f) override;

    // The fighters' health at a damage-upgrade level: the heroine's, and the rival's base before
    // her random extra share r.
    static int PlayerHealth(const FightJiggleSettings& s, int upgradeLevel);
    static int EnemyHealth(const FightJiggleSettings& s, int upgradeLevel, float r);
    // The rival's hit for a random percent r of the heroine's maximum: damage and hit level.
    struct Hit {
        float damage = 0;
        int impact = 0;
    };
    static Hit EnemyHit(float r, float playerMaxHp);

    bool IsComplete() const { return _isComplete; }
    bool IsPlayerFight() const { return _isPlayerFight; }
    bool IsSetUp() const { return !_notInitialised; }
    bool IsStarted() const { return _isStarted; }
    JiggleHuman* Player() const;
    JiggleHuman* Enemy() const;
    int CoinsWin() const { return _coinsWin; }
    FinishType GetFinishType() const { return _finishType; }
    // The fight of the level being played, if it is a boss level.
    static FightJiggleSystem* Current();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnFinishGame();
    void OnFightJiggleStart();
    void SetUp();
    void OnStopGate(float damage, int impact, int praise, const std::string& text);
    void PlayerAttack(float damage, int impact, int praise, const std::string& text);
    void EnemyAttack(float damage, int impact, int praise, const std::string& text);
    void PrepareEnemyHit();
    void NextExchange();
    void OnPlayerDead();
    void OnEnemyDead();
    void EndFight(bool playerWon);
    void TurnCamera();
    void LookAtSide();
    const FightJiggleSettings& Data() const;

    int _coinsWin = 250;
    float _timeDurationFinishGame = 0.5f;
    float _timeDurationLoseGame = 1.8f;
    std::shared_ptr<const FightJiggleSettings> _dataFight;
    engine::Ref<engine::VirtualCamera> _finishMoveCamera;
    engine::Ref<JigglePlayer> _jigglePlayer;
    engine::Ref<JiggleEnemy> _jiggleEnemy;
    engine::Vec2 _rangeDamageEnemy{25, 40};
    engine::Ref<engine::Entity> _fightPointPlayer, _fightPointEnemy;
    engine::Ref<FinishCameraController> _finishCameraController;
    FinishCameraParamets _finishCameraParametsEnemy, _finishCameraParametsPlayer;
    FinishType _finishType = FinishType::AssFight;
    bool _isComplete = false;
    bool _isPlayerFight = true;
    bool _notInitialised = true;
    bool _isStarted = false;
    engine::Ref<FightGate> _fightGate;

    engine::Subscription _finishGameSubscription, _fightStartSubscription, _gateSubscription;
    engine::Subscriptions _fighterSubscriptions;
    engine::Subscription _playerDead, _enemyDead;
};

}  // namespace game
