/*
 * Keeps two tallies of the food taken and turns them into reports. Pickups come in through
 * AddToInventoryEat, the win event sends the two analytics counts, and ToJson gives both tallies
 * at any moment.
 */
#include "game/growth/inventory_eat.h"

#include <cstdint>

#include "engine/content/json.h"
#include "engine/content/registry.h"
#include "game/core/game_events.h"
#include "game/core/saves/saves.h"
#include "game/growth/subjects.h"
#include "game/services/events_analytics.h"

namespace game {

ENGINE_REGISTER_COMPONENT(InventoryEat);

void InventoryEat::Start() { Listen(GameEvents::OnGameWinAnalytics, &InventoryEat::OnGameWinAnalytics); }

void InventoryEat::AddToInventoryEat(const ISubjects& subjects) {
    ++_eaten[subjects.GetEatType()];
    switch (subjects.GetEatType()) {
        case EatType::Burger: ++_countBurger; break;
        case EatType::Broccole: ++_countBrocoli; break;
        default: break;
    }
}

int InventoryEat::Eaten(EatType type) const {
    // Looking up with find leaves the map as it is, so a kind not yet taken reads 0 and gets no
    // entry in the snapshot.
    const auto it = _eaten.find(type);
    return it == _eaten.end() ? 0 : it->second;
}

engine::Json InventoryEat::ToJson() const {
    engine::Json eaten = engine::Json::object();
    for (const auto& [type, count] : _eaten) eaten[engine::EnumName(type)] = count;
    return {{"burgers", _countBurger}, {"broccoli", _countBrocoli}, {"eaten", eaten}};
}

// Raised before the win is counted, so the level just played is LevelComplete + 1.
void InventoryEat::OnGameWinAnalytics() {
    EventsAnalytics* sender = EventsAnalytics::Instance();
    if (!sender) return;
    const engine::Vec2 eats{static_cast<float>(_countBurger), static_cast<float>(_countBrocoli)};
    const int level = EventsAnalytics::LevelNumber();
    // The per-level food event stops after level 9, while the completion event below goes out
    // whatever the level. On level 9 the name is "level_9".
    if (level <= LAST_LEVEL_FOOD_EVENT) sender->AnalyticsEventEats("level_" + std::to_string(level), eats);
    sender->AnalyticsEventComplete(eats);
}

}  // namespace game
