/*
 * Filters advert requests by the saved switch and the level gate before they reach the ad
 * component. Both show calls record their placement first, so the name is kept even when the
 * request ends in an instant reward or is dropped.
 */
#include "game/services/advertising_adapter.h"

#include <mutex>

#include "engine/core/log.h"
#include "game/core/game_settings_manager.h"
#include "game/core/saves/saves.h"
#include "game/services/advertising.h"

namespace game {

namespace {
// The mutex guards the text because another thread may read it while the game writes it;
// Placement() returns a copy made under the lock.
struct PlacementSlot {
    std::mutex mutex;
    std::string value;
};
PlacementSlot& Slot() {
    static PlacementSlot slot;
    return slot;
}
}  // namespace

std::string AdvertisingAdapter::Placement() {
    std::lock_guard lock(Slot().mutex);
    return Slot().value;
}

void AdvertisingAdapter::SetPlacement(const std::string& placement) {
    std::lock_guard lock(Slot().mutex);
    Slot().value = placement;
}

int AdvertisingAdapter::AdsWatchLevel() {
    if (auto* manager = GameSettingsManager::Instance())
        if (const GameSettings* s = manager->GetGameSettings()) return s->_adsWatchLevel;
    // Reached when the manager or its settings are missing, so the gate has a level in either
    // case.
    return Saves::GetNumberInterstitialLevel();
}

void AdvertisingAdapter::ShowRewardedVideo(std::function<void()> callback, const std::string& placementName) {
    engine::Log::Line("ShowRewardedVideo");
    SetPlacement(placementName);
    Advertising* ads = Advertising::Instance();
    if (Saves::ForceRewardedAds().Value() == 1 || !ads) {
        if (callback) callback();
        return;
    }
    ads->ShowRewardedVideo(std::move(callback), placementName);
}

bool AdvertisingAdapter::IsRewardedVideoAvailable() {
    Advertising* ads = Advertising::Instance();
    return ads && ads->IsRewardedVideoAvailable();
}

void AdvertisingAdapter::ShowInterstitial(const std::string& placementName) {
    SetPlacement(placementName);
    if (Saves::ForceRewardedAds().Value() == 1) return;
    long long level = Saves::LevelComplete().Value();
    // With a watch level of 3 and 2 levels completed, the before-win switch makes it 3 and the
    // advert passes; without the switch, 2 is below 3 and the request ends.
    if (Saves::IsInterstitialAdsPlacementBeforeWin()) ++level;
    if (level < AdsWatchLevel()) return;
    engine::Log::Line("ShowInterstitial");
    if (Advertising* ads = Advertising::Instance()) ads->ShowInterstitial();
}

void AdvertisingAdapter::LoadBanner() {
    if (Advertising* ads = Advertising::Instance()) ads->LoadBanner();
}

}  // namespace game
