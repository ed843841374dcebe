/*
 * Answers which location is current and which follows it, from the order of _locations and the id
 * kept in Saves::Location. The current id is read from the save on each call rather than cached,
 * so a change to the save takes effect at once. Null entries are skipped in lookups but still take
 * up a position.
 */
#include "game/meta/location_manager.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "game/core/saves/saves.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LocationManager);

void LocationManager::Reflect(engine::Fields& f) { f("_locations", _locations); }

std::string LocationManager::GetCurrentLocationId() const {
    const std::string& saved = Saves::Location().Value();
    if (!saved.empty()) return saved;
    return _locations.empty() || !_locations.front() ? std::string() : _locations.front()->Id();
}

LocationManager::LocationPtr LocationManager::FindLocation(const std::string& id) const {
    for (auto& l : _locations)
        if (l && l->Id() == id) return l;
    return nullptr;
}

LocationManager::LocationPtr LocationManager::GetCurrentLocation() const {
    std::string id = GetCurrentLocationId();
    LocationPtr location = FindLocation(id);
    if (!location) engine::Log::Error("Location " + id + " doesn't exist");
    return location;
}

int LocationManager::Position(const std::string& id) const {
    for (std::size_t i = 0; i < _locations.size(); ++i)
        if (_locations[i] && _locations[i]->Id() == id) return int(i);
    return -1;
}

LocationManager::LocationPtr LocationManager::GetNextLocation(const std::string& id) const {
    int p = Position(id);
    // The cast to int keeps the sum signed, so an empty list gives -1 >= -1 and ends here. With
    // three locations an unknown id (-1) passes and yields index 0, while the last one (2) stops.
    if (p >= int(_locations.size()) - 1) {
        engine::Log::Error("Next location doesn't exist");
        return nullptr;
    }
    return _locations[p + 1];
}

bool LocationManager::IsNextLocationAvailable(const std::string& id) const {
    return Position(id) < int(_locations.size()) - 1;
}

void LocationManager::GetNextLocationSave() const {
    // Asking first avoids the error line after the last location. Each successful call moves the
    // save one step, so one completion must call this once.
    if (!IsNextLocationAvailable()) return;
    if (LocationPtr next = GetNextLocation()) Saves::Location().SetValue(next->Id());
}

int LocationManager::GetCurrentLevel(const Location& location) const {
    return location_rules::CurrentLevel(location_rules::LoadOrFresh(location));
}

void LocationManager::AddData(int level, int entityId, LocationSaveData& record) {
    record.Data.push_back({level, entityId, 0});
}

}  // namespace game
