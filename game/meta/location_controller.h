#pragma once
// The location screen over the meta world: the back button, the coin balance, the buttons that
// appear once the location is complete, and the clean-up when the meta-game is left.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "game/meta/location.h"
#include "game/ui/panel.h"

namespace engine {
class Text;
}

namespace game {

class LocationComponent;
class LocationManager;

class LocationController : public engine::Component,
                           public IDataConsumer,
                           public engine::SceneSingleton<LocationController, engine::SingletonLookup::FindInScene> {
public:
    // "_locationManager", "_backButton", "_nextLocationButton", "_nextLevelButton", "_coinText"
    void Reflect(engine::Fields& f) override;

    LocationManager* MapManager() const { return _locationManager.Get(); }
    const Location* ShownLocation() const { return _location.get(); }

    // Takes the Location out of the panel data; shows its world when another one is up.
    void SetData(const DataPtr& data) override;
    // Opens the location screen with the current location.
    void ShowNextLocation();
    // Opens the location screen with the location after the shown one.
    void ShowNextBuildLocation();
    // The shown location is complete: the back button goes and the next location becomes current.
    void OnCompleteLocation();
    // Called by the meta world once everything is built: offers the next location, or (after the
    // last one) the way back to the levels.
    void ShowLocationComplete(bool nextLocationAvailable);
    // The next-location button: the next location becomes current and is shown.
    void GoToNextLocation();
    // Leaves the meta-game.
    void CloseMeta();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void OnOpenMeta();
    void OnCloseMetaGame();
    void OnBalanceChanged(int balance);
    LocationComponent* World() const;

    engine::Ref<LocationManager> _locationManager;
    engine::Ref<engine::Entity> _backButton;
    engine::Ref<engine::Entity> _nextLocationButton;
    engine::Ref<engine::Entity> _nextLevelButton;
    // Where the coin counter widget will sit; a plain balance text until then.
    engine::Ref<engine::Text> _coinText;
    std::shared_ptr<const Location> _location;
};

}  // namespace game
