#pragma once
// The map of locations on the location screen: a button per location, open once its save file
// exists; showing a location for the first time unlocks it (its record is written).
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "game/meta/location.h"
#include "game/ui/panel.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

class LocationButton : public engine::Component {
public:
    static constexpr float UNLOCK_DURATION = 1.0f;
    static constexpr float UNLOCK_ANIMATION_DURATION = 1.5f;

    // "_location", "_isOpen", "_button", "_lockIcon", "_icon"
    void Reflect(engine::Fields& f) override;

    const std::shared_ptr<const Location>& GetLocation() const { return _location; }
    bool IsOpen() const { return _isOpen; }
    // True while the location has no save file.
    bool IsLocked() const;
    void Locked();
    void Unlocked();
    engine::Routine Unlock();
    engine::Routine UnlockAnimation();
    // Replaces the click handler.
    void SetClick(std::function<void()> onClick);

protected:
    void Awake() override;

private:
    std::shared_ptr<const Location> _location;
    bool _isOpen = false;
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Entity> _lockIcon;
    engine::Ref<engine::Image> _icon;
    engine::Subscription _click;
};

class RoomController : public engine::Component, public IDataConsumer {
public:
    void Reflect(engine::Fields& f) override;  // "_locationButtons"

    const std::vector<engine::Ref<LocationButton>>& LocationButtons() const { return _locationButtons; }
    void SetData(const DataPtr& data) override;
    void OnShowLocation(std::shared_ptr<const Location> location);
    // Opens the location screen with this location.
    void Openlocation(const std::shared_ptr<const Location>& location);

private:
    engine::Routine ShowRoutine(std::shared_ptr<const Location> location);

    std::vector<engine::Ref<LocationButton>> _locationButtons;
};

}  // namespace game
