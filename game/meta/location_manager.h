#pragma once
// The list of locations in unlock order and which of them is current or next.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/meta/location.h"

namespace game {

class LocationManager : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_locations"

    // Set when a manager is created; nothing reads it.
    static inline bool IsSave = false;

    const std::vector<std::shared_ptr<const Location>>& Locations() const { return _locations; }
    void SetLocations(std::vector<std::shared_ptr<const Location>> locations) { _locations = std::move(locations); }

    // Saves.Location when it is not empty, else the first location's id ("" without locations).
    std::string GetCurrentLocationId() const;
    using LocationPtr = std::shared_ptr<const Location>;
    // Null (and an error line) when the current id names no location.
    LocationPtr GetCurrentLocation() const;
    LocationPtr FindLocation(const std::string& id) const;
    // The location after `id`; an id that names none gives the first location. Null (and an
    // error line) after the last one.
    LocationPtr GetNextLocation(const std::string& id) const;
    LocationPtr GetNextLocation() const { return GetNextLocation(GetCurrentLocationId()); }
    bool IsNextLocationAvailable(const std::string& id) const;
    bool IsNextLocationAvailable() const { return IsNextLocationAvailable(GetCurrentLocationId()); }
    // Makes the next location current; nothing changes when there is none.
    void GetNextLocationSave() const;
    // The highest level built in the location's record (that of a fresh record without a file).
    int GetCurrentLevel(const Location& location) const;
    static void AddData(int level, int entityId, LocationSaveData& record);

protected:
    void Awake() override { IsSave = true; }

private:
    int Position(const std::string& id) const;
    std::vector<std::shared_ptr<const Location>> _locations;
};

}  // namespace game
