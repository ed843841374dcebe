#pragma once
// Sets a run up: once the level is in place it brings the heroine in at the level's "Respawn"
// point and announces that the level is ready; it also owns the connection probe and the gift
// progress recomputed on every (re)start.
#include <functional>
#include <memory>
#include <string>

#include "engine/content/fields.h"
#include "engine/core/component.h"
#include "engine/core/scene_singleton.h"
#include "engine/ui/event_system.h"
#include "game/core/connection_probe.h"
#include "game/core/ass_grow_settings.h"

namespace game {

class GameManager;
class CameraController;
class PlayerSettings;
class PlayerSystem;
class TouchInput;
class TouchSettings;

// How the heroine enters a level. The player subsystem installs the real one (her creation from
// GameAssets.PfPlayerTransform through PlayerHandler.CreatePlayer with the manager's player
// settings, then the manager's state machine, touch steering and follow camera set up with her);
// without one the level runs without her. Returns the heroine's PlayerHandler component, or null.
using HeroineSpawner = std::function<engine::Component*(GameManager& manager, engine::Transform& respawn)>;

// What a level start asks of the services subsystem, which installs it; without it nothing is sent.
struct GameManagerServices {
    std::function<void()> firstApplicationStart;  // the first-start analytics event
    std::function<void()> loadBanner;             // the bottom banner of the level
};

// Instance(): the registered manager (the newest), else the one found in the scene.
class GameManager : public engine::Component,
                    public engine::SceneSingleton<GameManager, engine::SingletonLookup::FindInScene> {
public:
    // "cameraFollow", "_playerSettings", "_touchSettings", "_playerSystem", "_touchInput",
    // "_directionLight", "_eventSystem", "_bannerGame", "_selectedPlayer", "_connectionProbe",
    // "_assGrowSettingsDefault", "_assGrowSettingsFirst", "_assGrowSettingsSecond", "_followCamera"
    void Reflect(engine::Fields& f) override;

    static void SetHeroineSpawner(HeroineSpawner spawner);
    static const HeroineSpawner& GetHeroineSpawner();
    static void SetServices(GameManagerServices services);

    // The heroine of the current level (her PlayerHandler), null before she is placed.
    engine::Component* PlayerHandler() const { return _playerHandler.Get(); }
    // The heroine's and the steering's settings records, which other components read and may replace.
    const std::shared_ptr<const game::PlayerSettings>& PlayerSettings() const { return _playerSettings; }
    void SetPlayerSettings(std::shared_ptr<const game::PlayerSettings> s) { _playerSettings = std::move(s); }
    const std::shared_ptr<const game::TouchSettings>& TouchSettings() const { return _touchSettings; }
    void SetTouchSettings(std::shared_ptr<const game::TouchSettings> s) { _touchSettings = std::move(s); }
    // The game camera controller.
    game::CameraController* CameraFollow() const { return _cameraFollow.Get(); }
    void SetCameraFollow(game::CameraController* c);
    // The heroine's state machine driver and the touch steering, which she is set up with.
    game::PlayerSystem* PlayerSystem() const { return _playerSystem.Get(); }
    void SetPlayerSystem(game::PlayerSystem* s);
    game::TouchInput* TouchInput() const { return _touchInput.Get(); }
    void SetTouchInput(game::TouchInput* t);
    int CoinLevel() const { return _coinLevel; }
    void SetCoinLevel(int coins) { _coinLevel = coins; }
    int BuildingComplete = 0;
    engine::Entity* DirectionLight() const { return _directionLight.Get(); }
    void SetDirectionLight(engine::Entity* e) { _directionLight.Reset(e); }
    engine::EventSystem* EventSystem() const { return _eventSystem.Get(); }
    void SetEventSystem(engine::EventSystem* e) { _eventSystem.Reset(e); }
    // The camera that follows the heroine (switched off while the meta-game is on top).
    engine::Entity* FollowCamera() const { return _followCamera.Get(); }
    void SetFollowCamera(engine::Entity* e) { _followCamera.Reset(e); }

    // One GET of the probe address; `callback` gets true when it finished without error.
    engine::Routine CheckInternetConnection(std::function<void(bool)> callback);

    // Gift bar after a (re)start, from the remote gift pace and the completed levels.
    static float GiftProgressFor(engine::Vec4 periodGift, int levelComplete);

protected:
    void Awake() override;
    void Start() override;

private:
    void LevelLoadAsyns();
    // Copies the remote growth variant's values into the record the growth code reads.
    void ApplyGrowVariant();
    void OnValueGrowAssChanged(const std::string&) { ApplyGrowVariant(); }
    void CheckDifferentNumLevels();

    engine::Ref<game::CameraController> _cameraFollow;
    std::shared_ptr<const game::PlayerSettings> _playerSettings;
    std::shared_ptr<const game::TouchSettings> _touchSettings;
    engine::Ref<game::PlayerSystem> _playerSystem;
    engine::Ref<game::TouchInput> _touchInput;
    engine::Ref<engine::Entity> _directionLight;
    engine::Ref<engine::EventSystem> _eventSystem;
    engine::Ref<engine::Entity> _followCamera;
    engine::Ref<engine::Entity> _bannerGame;
    std::string _selectedPlayer;
    std::shared_ptr<const ConnectionProbeSettings> _connectionProbe;
    std::shared_ptr<AssGrowSettings> _assGrowSettingsDefault;  // patched at start, as authored records may be
    std::shared_ptr<const AssGrowSettings> _assGrowSettingsFirst;
    std::shared_ptr<const AssGrowSettings> _assGrowSettingsSecond;
    int _coinLevel = 0;
    engine::Ref<engine::Component> _playerHandler;
};

}  // namespace game
