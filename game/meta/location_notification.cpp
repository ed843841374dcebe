/*
 * Decides whether the start screen's badge is lit by comparing the current location's buildings
 * with its save record, the coin balance and the playing level. Init does this when called and
 * does not watch the balance, so the badge keeps its state until the next Init.
 */
#include "game/meta/location_notification.h"

#include "engine/content/registry.h"
#include "engine/core/entity.h"
#include "game/core/saves/saves.h"
#include "game/meta/location_manager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LocationNotification);

void LocationNotification::Reflect(engine::Fields& f) { f("_locationManager", _locationManager)("_attention", _attention); }

void LocationNotification::SetLocationManager(LocationManager* manager) { _locationManager.Reset(manager); }

void LocationNotification::Init(bool isLocked) {
    if (!_attention) return;
    _attention->SetActive(!isLocked && ToChekedNewBuilding());
}

bool LocationNotification::IsShown() const { return _attention && _attention->ActiveSelf(); }

bool LocationNotification::ToChekedNewBuilding() const {
    if (!_locationManager) return false;
    // FindLocation is used instead of GetCurrentLocation, which would log an error for an unknown
    // id; here that simply means no badge.
    auto location = _locationManager->FindLocation(_locationManager->GetCurrentLocationId());
    if (!location) return false;
    // Without a record nothing counts as built.
    const std::optional<LocationSaveData> record = location_rules::Load(*location);
    const int balance = Saves::SoftCurrency().Value();
    const int nextGameLevel = Saves::PlayingLevel();
    for (const LocationLevel& level : location->Levels())
        for (const EntityData& data : level._entityData) {
            if (record && location_rules::HasEntry(*record, level._level, data._id)) continue;
            // Both limits are inclusive: a building that costs 100 and opens at level 5 lights the
            // badge with exactly 100 coins at level 5. One such building is enough, so the search
            // stops there.
            if (balance >= data._cost && nextGameLevel >= data._levelOpen) return true;
        }
    return false;
}

int LocationNotification::GetCurrentLevel() const {
    auto location = _locationManager ? _locationManager->FindLocation(_locationManager->GetCurrentLocationId()) : nullptr;
    return location ? _locationManager->GetCurrentLevel(*location) : 0;
}

const LocationLevel* LocationNotification::GetNextLevel() const {
    auto location = _locationManager ? _locationManager->FindLocation(_locationManager->GetCurrentLocationId()) : nullptr;
    return location ? location_rules::NextLevel(*location, GetCurrentLevel()) : nullptr;
}

}  // namespace game
