// The jiggle fight in the --state-out snapshot (null outside a boss level): whether it runs, whose
// turn it is, both fighters' health, the rival's name and what the fight gate's arrow points at.
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "game/finish/fight_gate.h"
#include "game/finish/fight_jiggle_system.h"
#include "game/ui/fight_jiggle_panel.h"

namespace game {
namespace {

engine::Json FightSection() {
    FightJiggleSystem* fight = FightJiggleSystem::Current();
    if (!fight) return nullptr;
    const bool active = fight->IsStarted() && !fight->IsComplete();
    JiggleHuman* player = fight->Player();
    JiggleHuman* enemy = fight->Enemy();
    FightJigglePanel* panel = FightJigglePanel::Instance();
    FightGate* gate = panel ? panel->GetFightGate() : nullptr;
    engine::Json gateValue = nullptr;
    if (active && gate && gate->IsShown()) {
        const int sector = gate->SectorAt(gate->GetArrowAngle());
        if (sector >= 0) gateValue = gate->SectorPercent(sector);
    }
    return {{"active", active},
            {"turn", active ? engine::Json(fight->IsPlayerFight() ? "player" : "enemy") : engine::Json(nullptr)},
            {"playerHealth", player && fight->IsSetUp() ? engine::Json(player->GetHealth()) : engine::Json(nullptr)},
            {"enemyHealth", enemy && fight->IsSetUp() ? engine::Json(enemy->GetHealth()) : engine::Json(nullptr)},
            {"enemyName", panel ? panel->EnemyName() : std::string()},
            {"gateValue", gateValue}};
}

const bool kFightSectionAdded = (engine::StateDump::AddSection("fight", FightSection), true);

}  // namespace
}  // namespace game
