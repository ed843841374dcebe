#pragma once
// The fight panel: both fighters' health bars with their portraits, the rival's name, and the
// fight gate on which the player taps each hit.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_singleton.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class FightGate;

class FightJigglePanel : public engine::Component, public engine::SceneSingleton<FightJigglePanel> {
public:
    static constexpr float DURATION_FILL_AMOUNT = 0.7f;

    // "_playerHp", "_enemyHp", "_enemyName", "_playerFill", "_enemyFill", "_fightGate",
    // "_skinPlayer", "_skinEnemy", "_namesEnemy"
    void Reflect(engine::Fields& f) override;

    // A side's bar shows health `hp`; its first update fixes that side's maximum.
    void UpdatePlayerFightHp(int hp);
    void UpdateEnemyFightHp(int hp);
    FightGate* GetFightGate() const { return _fightGate.Get(); }
    // The rival's maximum health, as the bar knows it.
    int GetXpEnemy() const { return int(_enemy.max); }
    std::string EnemyName() const;
    // The heroine's portrait: the fight portrait of the skin she wears, the first when none matches.
    int PlayerPortrait() const;

protected:
    void Awake() override;
    void Start() override;

private:
    struct Side {
        engine::Ref<engine::Text> hp;
        engine::Ref<engine::Image> fill;
        float max = 0;
        bool fixed = false;
        engine::RoutineHandle tween;
    };
    void UpdateSide(Side& side, int hp);
    void ShowPlayerPortrait(const std::string& selected);
    static void ShowOnly(const std::vector<engine::Ref<engine::Entity>>& entities, int index);

    Side _player, _enemy;
    engine::Ref<engine::Text> _enemyName;
    engine::Ref<FightGate> _fightGate;
    std::vector<engine::Ref<engine::Entity>> _skinPlayer, _skinEnemy;
    std::vector<std::string> _namesEnemy;
};

}  // namespace game
