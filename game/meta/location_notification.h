#pragma once
// The badge on the start screen's location button: lit while the current location has a building
// the player can pay for and is allowed to build.
#include "engine/core/component.h"
#include "game/meta/location.h"

namespace game {

class LocationManager;

class LocationNotification : public engine::Component {
public:
    void Reflect(engine::Fields& f) override;  // "_locationManager", "_attention"

    // Called by the location button when it refreshes; a locked button shows no badge.
    void Init(bool isLocked);
    bool ToChekedNewBuilding() const;
    bool IsShown() const;
    void SetLocationManager(LocationManager* manager);

    int GetCurrentLevel() const;
    // The level after the current one; null when there is none.
    const LocationLevel* GetNextLevel() const;

private:
    engine::Ref<LocationManager> _locationManager;
    engine::Ref<engine::Entity> _attention;
};

}  // namespace game
