// The finish in the --state-out snapshot: which kind the level ends in, where the finish stands
// (its phase), the tap bar's fill, the farthest multiplier tile the rival reached and the coins it
// pays (what the payout would pay now, and what it paid once the win is raised).
#include "engine/content/json.h"
#include "engine/content/state_dump.h"
#include "engine/core/world.h"
#include "engine/render/text_mesh.h"
#include "game/core/flow/game_manager.h"
#include "game/finish/barriers.h"
#include "game/finish/finish_altertative_logic.h"
#include "game/finish/finish_factory.h"
#include "game/finish/finish_line_logic.h"
#include "game/finish/finish_tap_pump.h"
#include "game/growth/tap_grow_ui.h"
#include "game/obstacles/enemy_finish_obstacle.h"
#include "game/player/player_handler.h"
#include "game/states/finish_states.h"
#include "game/states/player_system.h"

namespace game {

namespace {

// The manager's handler is preferred; a missing manager or a failed cast falls back to a world
// search. The result can still be null, so callers test it.
PlayerHandler* Heroine(engine::World& world) {
    if (GameManager* manager = GameManager::Instance())
        if (auto* heroine = dynamic_cast<PlayerHandler*>(manager->PlayerHandler())) return heroine;
    return world.FindObjectOfType<PlayerHandler>();
}

// The fight is tested first because the crossed flag stays set once the fight has begun; the other
// order would report the camera phase for good.
std::string BossPhase(const FinishLineLogic& line) {
    if (line.IsFightStarted()) return "fight";
    return line.IsCrossed() ? "camera" : "approach";
}

// The tests run from the end of the finish back to its start, so the furthest stage wins when
// several flags hold at once.
std::string RegularPhase(engine::World& world, const FinishAltertativeLogic& payout, const PlayerHandler* heroine) {
    if (payout.IsPaid()) return "won";
    if (payout.IsComplete()) return "payout";
    const EnemyFinishObstacle* rival = world.FindObjectOfType<EnemyFinishObstacle>(true);
    if (rival && rival->IsComplete()) return "landed";
    if (rival && rival->IsPunch()) return "flight";
    const FinishTapPump* pump = world.FindObjectOfType<FinishTapPump>(true);
    if (pump && pump->IsActive()) return "tap";
    return heroine && heroine->IsFinish() ? "run" : "approach";
}

// The label of the farthest tile reached, or null.
engine::Json FarthestTile(engine::World& world) {
    const FinishFactory* farthest = nullptr;
    // Unreached tiles are skipped, and the strict comparison keeps the first tile found when two
    // share a number.
    for (const FinishFactory* tile : world.FindObjectsOfType<FinishFactory>(true))
        if (tile->IsActive() && (!farthest || tile->NumberMultiplay() > farthest->NumberMultiplay())) farthest = tile;
    if (!farthest) return nullptr;
    // The label may hang beside the tile rather than under it, so the search starts at the parent
    // and uses the tile itself only when it has no parent.
    const engine::Transform* sector = farthest->GetTransform().Parent();
    const engine::Entity& holder = sector ? sector->GetEntity() : farthest->GetEntity();
    const engine::TextMesh* label = holder.GetComponentInChildren<engine::TextMesh>(true);
    return label ? engine::Json(label->Text()) : engine::Json(nullptr);
}

// AmountTap is static and belongs to no single bar, so it is reported only while a bar with a
// health system exists; otherwise the share is 0.
float TapShare(engine::World& world) {
    const TapGrowUI* bar = world.FindObjectOfType<TapGrowUI>(true);
    return bar && bar->GetHealthSystem() ? TapGrowUI::AmountTap : 0.0f;
}

engine::Json FinishSection() {
    engine::World* world = engine::World::Current();
    // These five keys are present in each snapshot, even without a world or a finish. The keys
    // assigned further down appear only for a regular finish.
    engine::Json j{{"kind", nullptr}, {"phase", nullptr}, {"tapShare", 0}, {"tile", nullptr}, {"coins", 0}};
    if (!world) return j;
    PlayerHandler* heroine = Heroine(*world);
    // A boss line takes precedence over a payout, and the early return leaves the tile null and
    // the coins and tap share at 0.
    if (const FinishLineLogic* line = world->FindObjectOfType<FinishLineLogic>(true)) {
        j["kind"] = "boss";
        j["phase"] = BossPhase(*line);
        return j;
    }
    const FinishAltertativeLogic* payout = world->FindObjectOfType<FinishAltertativeLogic>(true);
    if (!payout) return j;
    j["kind"] = "regular";
    j["phase"] = RegularPhase(*world, *payout, heroine);
    j["tapShare"] = TapShare(*world);
    j["tile"] = FarthestTile(*world);
    j["multiplier"] = payout->FactoryCoin();
    // Before payment this is an estimate from the current multiplier and the heroine's weight,
    // with weight 0 if she is missing. After payment the stored amount is used, so later changes
    // to either do not alter it.
    j["coins"] = payout->IsPaid() ? payout->PaidCoins()
                                  : FinishAltertativeLogic::Coins(payout->FactoryCoin(), heroine ? heroine->GetWeight() : 0.0f);
    const PlayerSystem* system = heroine ? heroine->GetPlayerSystem() : nullptr;
    // The speed share exists only while her current state is the finish run; in other states the
    // cast gives null and the key is written as null.
    const auto* run = system ? dynamic_cast<const MovementFinish*>(system->GetCurrentState()) : nullptr;
    j["speedShare"] = run ? engine::Json(run->SpeedShare()) : engine::Json(nullptr);
    if (const BarriersAddedFinish* barriers = world->FindObjectOfType<BarriersAddedFinish>(true))
        j["barrierTiles"] = barriers->WellTiles();
    if (const EnemyFinishObstacle* rival = world->FindObjectOfType<EnemyFinishObstacle>(true)) {
        j["launchLength"] = rival->LaunchLength();
        if (const engine::Entity* target = rival->LookAtTarget()) j["rivalZ"] = target->GetTransform().Position().z;
    }
    return j;
}

// Initialising this constant registers the section during static initialisation, with no call from
// elsewhere. The comma expression discards the call's result and yields true.
const bool kFinishSectionAdded = (engine::StateDump::AddSection("finish", FinishSection), true);

}  // namespace

}  // namespace game
