#pragma once
// The two fighters of the jiggle fight: figures of their own in the boss finish's arena. Both take
// the heroine's size at the finish as their starting size, shrink as they lose health and stand
// farther apart the bigger they are. The fight (FightJiggleSystem) tells them whom to hit and how
// hard; their punch animation lands the hit (the animation event "Punch").
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/enum.h"
#include "engine/content/record.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/player/health_system.h"
#include "game/player/player_skin.h"

namespace engine {
class Animator;
class Material;
class ParticleSystem;
class Transform;
}  // namespace engine

namespace game {

class AssGrow2;
class VibrationConfig;

// The fight kind of a boss finish template.
ENGINE_ENUM(FinishType, AssFight = 0, PalmFight = 1)

// The look of the hit effect for one hit level.
struct InfoFxHuman {
    float Alpha = 1;
    float Size = 1;
    void Reflect(engine::Fields& f) { f("Alpha", Alpha)("Size", Size); }
};

class JiggleHuman : public engine::Component {
public:
    static constexpr int FINAL_IMPACT = 2;
    static constexpr float DURATION_MOVE = 0.5f;

    // "_infoHuman", "_fightPoint", "_buttFX", "_vibratePunch", "_animator", "_assGrow", "_assGrowMax",
    // "_assGrowMaxDefault", "_clampPosition"
    void Reflect(engine::Fields& f) override;

    // Damage, hit level, praise flag and praise text of a punch that landed.
    engine::Event<float, int, int, const std::string&> OnAttack;
    engine::Event<> OnDead;

    // Fight health, starting size and fight kind; a fighter set up again starts afresh.
    virtual void Init(int health, float size, FinishType finishType);
    float GetMaxHP() const { return _maxHealth; }
    float GetDamage() const { return _damageHuman; }
    int GetImpact() const { return _impactHuman; }
    int GetFightPoint() const { return _fightPoint; }
    float GetHealth() const { return _healthSystemHuman ? _healthSystemHuman->GetHealth() : 0; }
    bool IsDead() const { return _isDead; }
    // Would a hit of `damage` leave no health?
    bool IsCheckDead(int damage) const { return GetHealth() - float(damage) <= 0; }
    void UpdateDamage(float damage, int impact);
    void UpdateImapct(int impact) { _impactHuman = impact; }
    void UpdatePraise(int praise, const std::string& text);
    // Refreshes this fighter's bar on the fight panel.
    virtual void UpdateHp() = 0;
    // Takes a hit: a hit that would leave nothing takes all and is a finishing blow.
    void Damage(float damage, int impact);
    // The winner's pose, turned toward the camera.
    void Win(const engine::Transform& camera);
    // Starts the punch; its animation lands it (Punch) at the moment of contact.
    void Attack();
    // The punch lands: hit effect, haptics, OnAttack.
    void Punch();

    // Where the fighter stands (local x) for a size, by the clamp range.
    float StanceX(float size) const;
    engine::Vec2 ClampPosition() const { return _clampPosition; }
    AssGrow2* GetAssGrow() const;
    engine::Animator* GetAnimator() const;
    void SetTrigger(const std::string& name) const;

protected:
    void Awake() override;
    // Praise passed with OnAttack: the heroine's own praise; the rival passes none.
    virtual bool PassesPraise() const = 0;

    engine::Vec2 _clampPosition{0.2f, 1.04f};
    float _assGrowMax = 30;
    float _assGrowMaxDefault = 30;
    FinishType _finishType = FinishType::AssFight;

private:
    void OnHealthChanged(HealthSystem& health, const OnHealthEventArgs& args);
    void OnHealthDead(HealthSystem& health);
    engine::Routine MoveTo(float x);

    std::vector<InfoFxHuman> _infoHuman;
    int _fightPoint = 0;
    engine::Ref<engine::ParticleSystem> _buttFX;
    std::shared_ptr<const VibrationConfig> _vibratePunch;
    float _maxHealth = 0;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<AssGrow2> _assGrow;
    std::unique_ptr<HealthSystem> _healthSystemHuman;
    engine::Subscriptions _healthSubscriptions;
    float _damageHuman = 0;
    int _impactHuman = 0;
    int _praiseHuman = 0;
    std::string _praiseText;
    bool _isDead = false;
    engine::RoutineHandle _move;
};

// The heroine's double for the fight, dressed like her (a PlayerSkin on the same figure).
class JigglePlayer : public JiggleHuman {
public:
    void Reflect(engine::Fields& f) override;  // JiggleHuman's fields and "_durationIdleStart"
    // Mirrors the clamp range to her side (negative x) for her size, then stands.
    void Init(int health, float size, FinishType finishType) override;
    void UpdateHp() override;

protected:
    // Her praised punches are praised by the figure's praise component.
    void Awake() override;
    bool PassesPraise() const override { return true; }

private:
    float _durationIdleStart = 0;
    bool _mirrored = false;
};

// One outfit of the rival: skin, shoes and hair, and the clothes of the figure (styles below 0
// keep what the figure wears).
class EnemyConfig : public engine::Record {
public:
    // "_skin", "_shoes", "_hair", "_numberHair", "_numberShoes", "_numberTop", "_top",
    // "_numberBottom", "_bottom", "_accent"
    void Reflect(engine::Fields& f) override;
    std::shared_ptr<engine::Material> _skin, _shoes, _hair;
    int _numberHair = 0;
    int _numberShoes = -1;
    int _numberTop = -1, _numberBottom = -1;
    std::shared_ptr<engine::Material> _top, _bottom, _accent;
};

class JiggleEnemy : public JiggleHuman {
public:
    // JiggleHuman's fields and "_enemyConfigs", "_enemyHair", "_enemySkin", "_enemyShoes",
    // "_timeDurationFightEnemy", "_durationPalmStart"
    void Reflect(engine::Fields& f) override;
    void Init(int health, float size, FinishType finishType) override;
    void UpdateHp() override;
    // After _timeDurationFightEnemy she punches, unless she has been beaten meanwhile.
    void StartAttack();
    // The outfit for a count of beaten rivals: that count modulo the number of outfits.
    static int ConfigIndexFor(int enemySkinValue, int configCount);
    int WornConfig() const { return _wornConfig; }

protected:
    void Start() override;
    void CheckContent(engine::ContentCheck& check) const override;
    bool PassesPraise() const override { return false; }

private:
    void Dress();

    std::vector<std::shared_ptr<const EnemyConfig>> _enemyConfigs;
    SkinParts _parts;  // "_enemySkin", "_enemyShoes", "_enemyHair"; the figure's when not authored
    float _timeDurationFightEnemy = 1;
    float _durationPalmStart = 0;
    int _wornConfig = -1;
};

}  // namespace game
