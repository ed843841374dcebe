// What the game's core asks of the services at the start of a level, installed once: the session
// start and the first-start event of the analytics sender, and the level's banner.
#include "engine/services/services_system.h"
#include "game/core/flow/game_manager.h"
#include "game/core/init_game.h"
#include "game/services/advertising_adapter.h"
#include "game/services/events_analytics.h"

namespace game {
namespace {

void Install() {
    InitGame::SetAnalytics({
        [] {
            engine::GameStatsSdk* stats = engine::Services::GameStats();
            return stats && stats->IsInitialized();
        },
        [] {
            if (EventsAnalytics* analytics = EventsAnalytics::Instance()) analytics->AnalyticsSessionStart();
        },
    });
    GameManager::SetServices({
        [] {
            EventsAnalytics* analytics = EventsAnalytics::Instance();
            if (!analytics) return;
            engine::AttributionSdk* attribution = engine::Services::Attribution();
            analytics->AnalyticsFirstGameStart(attribution ? attribution->DeviceId() : "");
        },
        [] { AdvertisingAdapter::LoadBanner(); },
    });
}

[[maybe_unused]] const bool kInstalled = (Install(), true);

}  // namespace
}  // namespace game
