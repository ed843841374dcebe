#pragma once
// The start screen's way into the meta-game: locked (with the level that opens it) until enough
// levels are passed; the first time, a dimmed screen and a finger point at it.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite.h"
#include "game/core/enums.h"
#include "game/meta/location.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class LocationManager;
class LocationNotification;

class OpenLocationButton : public engine::Component {
public:
    static constexpr float TIME_DURATION_ALPHA = 0.3f;
    static constexpr float TIME_DELAY_ALPHA = 0.3f;
    static constexpr float FINGER_DELAY = 0.7f;

    // "_mapManager", "_loadScene", "_labelBtn", "_fadeImage", "_fingerRoot", "_tutorialGame",
    // "_fingerImage", "_spriteMeta", "_buttonLocation"
    void Reflect(engine::Fields& f) override;

    void OpenLocation();
    // Opens the location screen with the current location.
    void OpenRoom();
    void UpdateUI();
    bool IsLocked() const { return _isLocked; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    static int LevelOpenMeta();

    engine::Ref<LocationManager> _mapManager;
    SceneName _loadScene = SceneName::Location;  // loaded on top of the level scene
    engine::Ref<engine::Text> _labelBtn;
    engine::Ref<engine::Image> _fadeImage;
    engine::Ref<engine::Entity> _fingerRoot, _tutorialGame;
    engine::Ref<engine::Image> _fingerImage;
    std::vector<engine::SpritePtr> _spriteMeta;  // open, locked
    engine::Ref<engine::Button> _buttonLocation;
    std::shared_ptr<const Location> _location;
    bool _isLocked = true;
    engine::Ref<LocationNotification> _locationNotification;
    std::shared_ptr<engine::AsyncOperation> _loading;
};

}  // namespace game
