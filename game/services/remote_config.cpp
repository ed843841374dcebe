/*
 * Copies the remote configuration into the saved switches, driven by one table of key, default and
 * target. Start() subscribes to the statistics SDK, and each update then walks the whole table.
 */
#include "game/services/remote_config.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/services_system.h"
#include "game/core/saves/saves.h"
#include "game/services/process_service.h"

namespace game {

ENGINE_REGISTER_COMPONENT(RemoteConfig);

const std::array<RemoteConfig::Switch, 9>& RemoteConfig::Switches() {
    // Defaults are texts, even for numbers: if the service lacks "rate_us_lvl", "3" is written to
    // its switch. The targets are accessor functions, called only when a value is written.
    static const std::array<Switch, 9> switches{{
        {"ad_placement", "int_before_win", &Saves::InterstitialAdsPlacementBeforeWin},
        {"bosswin_free", "boss_win_free", &Saves::InterstitialAdsPlacementBossFreeWin},
        {"internet", "allow_game", &Saves::InternetGameCheck},
        {"show_int_lvl", "int_after_lvl_3", &Saves::InterstitialAdsPlacementLevel},
        {"boss_period", "period_3", &Saves::PeriodShowBoss},
        {"gift_period", "gift_period_d", &Saves::PeriodGift},
        {"rate_us_lvl", "3", &Saves::ValueRateUs},
        {"gift_view", "gift_butt", &Saves::ValueWinPanel},
        {"butt_motion", "butt_old", &Saves::ValueGrowAss},
    }};
    return switches;
}

void RemoteConfig::Awake() {
    if (!KeepForProcess(*this, ClaimInstance(this))) return;
}

void RemoteConfig::Start() {
    // Only the instance that kept the slot listens, or a duplicate would write and log each value
    // again.
    if (!HoldsInstance(this)) return;
    if (engine::GameStatsSdk* stats = engine::Services::GameStats())
        Listen(stats->OnRemoteConfigsUpdated(), &RemoteConfig::OnRemoteConfigsUpdated);
}

void RemoteConfig::OnRemoteConfigsUpdated() {
    engine::GameStatsSdk* stats = engine::Services::GameStats();
    // The SDK is looked up anew on each update and may be absent; the switches then keep their
    // values.
    if (!stats) return;
    for (const Switch& s : Switches()) {
        const std::string value = stats->GetRemoteConfigsValueAsString(s.key, s.defaultValue);
        s.target().SetValue(value);
        engine::Log::Line(std::string("Remote Configs Updated: ") + s.key + " = " + value);
    }
}

}  // namespace game
